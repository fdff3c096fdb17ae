// Where a player's progress is kept when no --data-dir is given: the XDG base-directory rules.
#pragma once

#include <filesystem>

/// `$XDG_DATA_HOME/innerline`, or `$HOME/.local/share/innerline` when XDG_DATA_HOME is unset,
/// empty or relative (the rules say a relative path there is invalid and is ignored); empty
/// when neither is usable. Null pointers stand for unset variables.
std::filesystem::path PlayerDataFolder(const char* xdgDataHome, const char* home);
