/*
 * Builds small folder trees in a temporary directory and checks which of three places
 * FindAssetsDir settles on: the override, the folder relative to the executable, or the build's
 * own folder. A folder counts only when it holds build.json, so each test starts from a complete
 * Layout and removes that file where a place should fail. A failed search gives a result that
 * tests false and puts the reason in error.
 */
#include "app/assets_location.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {
// An installed prefix (bin/ and share/innerline/assets/) and a build's own assets folder.
struct Layout {
  TempDir dir;
  Layout() {
    dir.Write("prefix/bin/innerline", "");
    dir.Write("prefix/share/innerline/assets/build.json", "{}");
    dir.Write("source/assets/build.json", "{}");
    dir.Write("mine/build.json", "{}");
  }
  // The third field is relative to the executable's folder: prefix/bin plus
  // ../share/innerline/assets is prefix/share/innerline/assets. The tests compare with that form,
  // without the "..", so the result has to come back normalized.
  AssetsSearch Search(std::string override = {}) const {
    return {std::move(override), dir / "prefix/bin/innerline", "../share/innerline/assets",
            dir / "source/assets"};
  }
};
}  // namespace

TEST(AssetsLocation, OverrideThenInstalledCopyThenBuildFolder) {
  Layout l;
  std::string error;
  EXPECT_EQ(FindAssetsDir(l.Search((l.dir / "mine").string()), error), l.dir / "mine");
  EXPECT_EQ(FindAssetsDir(l.Search(), error), l.dir / "prefix/share/innerline/assets")
      << "the copy beside the program comes before the build's folder";

  // The folder itself stays; losing build.json alone is enough to pass it over.
  std::filesystem::remove(l.dir / "prefix/share/innerline/assets/build.json");
  EXPECT_EQ(FindAssetsDir(l.Search(), error), l.dir / "source/assets");
  AssetsSearch unknownProgram = l.Search();
  unknownProgram.executable.clear();
  EXPECT_EQ(FindAssetsDir(unknownProgram, error), l.dir / "source/assets");
}

TEST(AssetsLocation, ANamedFolderWithoutBuildListIsAnErrorNotAFallback) {
  Layout l;
  std::string error;
  // Layout never creates "empty", while the installed and build folders are both complete, so a
  // fallback would show here as a success.
  EXPECT_FALSE(FindAssetsDir(l.Search((l.dir / "empty").string()), error));
  EXPECT_NE(error.find("INNERLINE_ASSETS=" + (l.dir / "empty").string() + ": no build.json"),
            std::string::npos)
      << error;
}

TEST(AssetsLocation, NothingFoundNamesEveryPlaceLookedAt) {
  Layout l;
  std::filesystem::remove(l.dir / "prefix/share/innerline/assets/build.json");
  std::filesystem::remove(l.dir / "source/assets/build.json");
  std::string error;
  EXPECT_FALSE(FindAssetsDir(l.Search(), error));
  EXPECT_NE(error.find((l.dir / "prefix/share/innerline/assets").string()), std::string::npos)
      << error;
  EXPECT_NE(error.find((l.dir / "source/assets").string()), std::string::npos) << error;
  EXPECT_NE(error.find("INNERLINE_ASSETS"), std::string::npos) << error;
}

TEST(AssetsLocation, APackagedBuildNeverFallsBackToASourceTree) {
  Layout l;
  std::filesystem::remove(l.dir / "prefix/share/innerline/assets/build.json");
  AssetsSearch packaged = l.Search();
  // source/assets still has its build.json, so a search that reached it anyway would succeed.
  packaged.built.clear();
  std::string error;
  EXPECT_FALSE(FindAssetsDir(packaged, error));
  EXPECT_EQ(error, "no assets (build.json) in " + (l.dir / "prefix/share/innerline/assets").string() +
                       "; set INNERLINE_ASSETS to the assets folder");
}
