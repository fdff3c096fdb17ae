/*
 * Feeds level files from disk, brought to canonical text first, to the check that LoaderLevelCheck
 * builds on an engine, and compares each answer whole with the expected message; an empty answer
 * means the level passed. One engine serves all the cases, so the last assertion also covers what
 * the failed loads might leave behind.
 */
#include "gameplay/level_check.h"

#include <gtest/gtest.h>

#include "app/game_types.h"
#include "platform/core/files.h"
#include "platform/engine.h"
#include "session/level_link.h"

namespace {
// A file that cannot be read, or text that CanonicalLevelText refuses, becomes empty text and the
// reason is dropped; a mistyped path therefore shows up as a wrong message from the check.
std::string Canonical(const std::filesystem::path& file) {
  std::string error;
  return CanonicalLevelText(ReadWholeFile(file).value_or(""), error).value_or("");
}

TEST(LoaderLevelCheck, PassesALevelAndGivesTheLoadersMessageOtherwise) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  engine.log().SetEcho(false, false);
  const LevelCheck check = LoaderLevelCheck(engine);
  const std::filesystem::path root = std::filesystem::path(INNERLINE_ASSETS_DIR) / "..";
  struct Case {
    std::filesystem::path file;
    const char* problem;
  };
  const Case kCases[] = {
      {root / "assets/levels/level01.json", ""},
      {root / "tests/data/empty_scene.json", "no object has a Level component"},
      {root / "tests/data/hostile/wall_piece_beyond_limit.json",
       "level being checked: objects[0].children[0].components[0].degrees (object \"Piece\", type "
       "WallPart): out of range: 1000000 (expected a whole number from -360 to 360)"},
  };
  for (const Case& c : kCases) EXPECT_EQ(check(Canonical(c.file)), c.problem) << c.file;
  // Nothing of what was checked is left in the scene.
  EXPECT_EQ(engine.scenes().GetActiveScene()
                ? engine.scenes().GetActiveScene()->GetRootGameObjects().size()
                : 0u,
            0u);
}
}  // namespace
