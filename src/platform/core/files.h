// File helpers: whole-file reads and crash-safe writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

/// Points at which a write can be cut short, for tests of crash safety.
enum class WriteFault { None, AfterOpen, HalfWritten, BeforeRename };

/// Writes `contents` to a temporary file beside `path`, flushes it to disk and renames it over
/// `path`, so a crash leaves either the old or the new file. Returns false on any failure (the
/// old file is then untouched). `fault` stops the write at that point, as a crash would.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents,
                         WriteFault fault = WriteFault::None);

/// The running program's own file (read from /proc/self/exe), or empty where the system does
/// not tell (the browser).
std::filesystem::path ExecutablePath();
