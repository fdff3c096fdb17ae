/*
 * Tests each candidate folder for build.json in a fixed order, collecting the failed ones for the
 * error message; a set override is tested alone, with no fallback to the others.
 */
#include "app/assets_location.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/core/files.h"

namespace {
bool HasBuildList(const std::filesystem::path& dir) {
  std::error_code ec;
  // With the error_code overload, a path that is missing or cannot be examined counts as no
  // instead of throwing.
  return std::filesystem::is_regular_file(dir / "build.json", ec);
}
}  // namespace

std::optional<std::filesystem::path> FindAssetsDir(const AssetsSearch& search, std::string& error) {
  if (!search.override.empty()) {
    if (HasBuildList(search.override)) return std::filesystem::path(search.override);
    error = "INNERLINE_ASSETS=" + search.override + ": no build.json there";
    return std::nullopt;
  }
  std::string looked;
  if (!search.executable.empty()) {
    const std::filesystem::path installed =
        (search.executable.parent_path() / search.installed).lexically_normal();
    if (HasBuildList(installed)) return installed;
    looked = installed.string() + ", ";
  }
  if (!search.built.empty()) {
    if (HasBuildList(search.built)) return search.built;
    looked += search.built.string() + ", ";
  }
  // Drops the trailing separator: "a, b, " becomes "a, b"; the min stops the size wrapping below
  // zero when nothing was looked at.
  looked.resize(looked.size() - std::min<size_t>(looked.size(), 2));
  error = "no assets (build.json) in " + (looked.empty() ? std::string("any known place") : looked) +
          "; set INNERLINE_ASSETS to the assets folder";
  return std::nullopt;
}

AssetsSearch ProgramAssetsSearch() {
  AssetsSearch search;
  // An unset variable gives null, which must not be assigned to a std::string.
  if (const char* dir = std::getenv("INNERLINE_ASSETS")) search.override = dir;
  search.executable = ExecutablePath();
  search.installed = INNERLINE_INSTALLED_ASSETS;
#ifdef INNERLINE_SOURCE_ASSETS
  search.built = INNERLINE_ASSETS_DIR;
#endif
  return search;
}
