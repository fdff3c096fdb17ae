// --share and --open: a level file turned into its link, and a link turned back into a level
// that plays like --scene, its schedule replayed first to tell a proven level from an
// unproven one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/options.h"

/// The scene name a level from a link is held under (what its load errors name).
inline constexpr const char* kLinkSceneName = "level link";

/// Whether `schedule` (--hold ranges at 1/60 s) wins the level of `target`; `why` says how it
/// went ("it wins in 400 frames", "it dies at frame 212", ...).
bool ScheduleWins(const Options& target, const std::string& schedule,
                  const std::filesystem::path& assetsDir, std::string& why);

/// --share FILE [--hold RANGES | --solve]: prints the file's link (with a schedule that wins it,
/// given or found, the link carries the proof). Returns the exit code: 1 with the loader's
/// message when the file is not a valid level, or when the schedule does not win it.
int ShareLevelFile(const Options& o, const std::filesystem::path& assetsDir);

/// --open LINK: decodes the link into `o` (a scene held in memory) and says on the standard
/// error whether the level is proven winnable. Returns an exit code to stop with (1 with the
/// reason for a link that is refused), or nothing to go on and play it.
std::optional<int> OpenLevelLink(Options& o, const std::filesystem::path& assetsDir);
