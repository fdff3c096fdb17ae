/*
 * Builds the path from its arguments alone: it reads no environment, creates no folder and checks
 * no existence.
 */
#include "app/data_folder.h"

std::filesystem::path PlayerDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
    return std::filesystem::path(xdgDataHome) / "innerline";
  if (home && *home) return std::filesystem::path(home) / ".local/share/innerline";
  return {};
}
