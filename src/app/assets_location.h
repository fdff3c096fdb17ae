// Where the program reads its assets: the folder named by INNERLINE_ASSETS, else the copy
// installed beside the program (<prefix>/share/innerline/assets for <prefix>/bin/innerline),
// else the folder the build was made from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct AssetsSearch {
  std::string override;              // INNERLINE_ASSETS; empty when unset
  std::filesystem::path executable;  // the running program; empty when unknown
  std::filesystem::path installed;   // the installed folder relative to the program's folder
  std::filesystem::path built;       // the build's own assets folder; empty in packaged builds
};

/// The first folder of the search that holds build.json. An override that does not is an
/// error (a player who names a folder means that one); so is finding none. Null then, with
/// `error` naming what was looked at.
std::optional<std::filesystem::path> FindAssetsDir(const AssetsSearch& search, std::string& error);

/// The search this program makes: INNERLINE_ASSETS, the program's own file, the build's paths.
AssetsSearch ProgramAssetsSearch();
