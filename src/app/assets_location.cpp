/*
 * Chooses the assets folder in two steps: ProgramAssetsSearch gathers the candidates from the
 * environment and the build, and FindAssetsDir tests them on disk, stopping at the first with a
 * build.json.
 */
#include "app/assets_location.h"

#include <cstdlib>
#include <system_error>

#include "platform/core/files.h"

namespace {
// The error code makes an unreadable folder count as one without the file, instead of throwing.
bool HasBuildList(const std::filesystem::path& dir) {
  std::error_code ec;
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
  if (HasBuildList(search.built)) return search.built;
  error = "no assets (build.json) in " + looked + search.built.string() +
          "; set INNERLINE_ASSETS to the assets folder";
  return std::nullopt;
}

AssetsSearch ProgramAssetsSearch() {
  AssetsSearch search;
  // A variable set to nothing leaves the override empty, the same as unset.
  if (const char* dir = std::getenv("INNERLINE_ASSETS")) search.override = dir;
  search.executable = ExecutablePath();
  search.installed = INNERLINE_INSTALLED_ASSETS;
  search.built = INNERLINE_ASSETS_DIR;
  return search;
}
