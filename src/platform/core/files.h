// File helpers: whole-file reads and crash-safe writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

/// The largest file the game reads whole (scenes, settings, the store, pictures, fonts, sounds):
/// far above anything shipped, low enough that a wrong path cannot fill the memory.
inline constexpr std::uintmax_t kMaxReadBytes = std::uintmax_t{64} << 20;

/// A regular file's whole contents. Devices, pipes and directories are refused without being
/// read (a FIFO or /dev/zero would never end), and so is a file over `maxBytes`. On failure
/// `error`, when given, says why: "cannot be read", "is not a regular file" or
/// "is larger than 64 MiB".
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr,
                                         std::uintmax_t maxBytes = kMaxReadBytes);

/// Everything left to read from an open descriptor (a pipe too, such as the standard input), up
/// to `maxBytes`: an endless source is refused once it passes the cap instead of filling the
/// memory. On failure `error`, when given, says "cannot be read" or "is larger than 64 MiB".
std::optional<std::string> ReadToEnd(int fd, std::string* error = nullptr,
                                     std::uintmax_t maxBytes = kMaxReadBytes,
                                     size_t expectedBytes = 0);

/// Points at which a write can be cut short, for tests of crash safety.
enum class WriteFault { None, AfterOpen, HalfWritten, BeforeRename };

/// Writes `contents` to a temporary file of its own beside `path` (`<name>.tmp-` and six letters
/// or digits), flushes it to disk and renames it over `path`, so a crash leaves either the old or
/// the new file, and several writers at once each write a whole file (the last rename wins).
/// Returns false on any failure, with the step and the system's reason in `error` when given;
/// the old file is then untouched and the temp file removed. `fault` stops the write at that
/// point, as a crash would, and leaves the temp file behind as the crash would.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents,
                         WriteFault fault = WriteFault::None, std::string* error = nullptr);

/// Removes the temp files that writes of `path` cut short by a crash left beside it: only names
/// WriteFileAtomically makes (and `<name>.tmp`, which earlier builds used), only plain files, and
/// only those last written more than `age` ago, so another process's write in progress is never
/// touched. Returns how many it removed.
int RemoveAbandonedTempFiles(const std::filesystem::path& path, std::chrono::seconds age);

/// The running program's own file (read from /proc/self/exe), or empty where the system does
/// not tell (the browser).
std::filesystem::path ExecutablePath();
