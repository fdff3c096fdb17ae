/*
 * Checks how far a player has come. PlayerState reads LevelProgress from the store when its asset
 * loads at engine start and holds it to the levels of the build; CompleteLevel raises and stores
 * it. GameAssets supplies the assets and a data folder that outlive an engine, so ending one
 * engine and starting another plays a restart. The later tests start from progress and best
 * heights stored under an earlier level order and follow them to their new numbers.
 */
#include "session/player_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/front_doors.h"
#include "platform/store/store.h"
#include "session/game_settings.h"
#include "session/level_numbering.h"
#include "support/game_assets.h"

namespace {

// A build of [persistent, level 1, level 2, level 3, placeholder]: N = 4.
class Progress : public ::testing::Test {
 protected:
  GameAssets game{5};
  std::unique_ptr<Engine> engine = game.StartEngine();
};

}  // namespace

// An index counts from 0, a number from 1, and a build index adds the one scene before the levels:
// index 3 is number 4 and build index 4. With four levels, index 3 is also the placeholder.
TEST(LevelNumbering, IndicesNumbersAndBuildIndices) {
  EXPECT_EQ(LevelNumbering::NumLevels(5, 1), 4);
  EXPECT_EQ(LevelNumbering::BuildIndexOfLevel(0, 1), 1);
  EXPECT_EQ(LevelNumbering::LevelIndexOfBuildIndex(4, 1), 3);
  EXPECT_EQ(LevelNumbering::LevelNumberOfIndex(3), 4);
  EXPECT_EQ(LevelNumbering::LevelIndexOfNumber(1), 0);
  EXPECT_TRUE(LevelNumbering::IsPlaceholder(3, 4));
  EXPECT_FALSE(LevelNumbering::IsPlaceholder(2, 4));
}

TEST_F(Progress, CompletingLevelsUnlocksTheNextUpToThePlaceholder) {
  PlayerState* state = PlayerState::Instance();
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(GameSettings::Instance()->numLevels(), 4);

  struct Step {
    int complete;  // level number passed to CompleteLevel; 0: none
    int progress;
    int visible;
  };
  // Visible levels are progress + 1, at most 4: progress 1 shows 2, progress 3 shows all 4.
  // Completing 3 straight after 1 jumps ahead; completing 2 after 3 changes nothing.
  const Step steps[] = {{0, 0, 1}, {1, 1, 2}, {3, 3, 4}, {2, 3, 4}, {3, 3, 4}};
  for (const Step& s : steps) {
    SCOPED_TRACE("CompleteLevel(" + std::to_string(s.complete) + ")");
    if (s.complete) state->CompleteLevel(s.complete);
    EXPECT_EQ(state->levelProgress(), s.progress);
    EXPECT_EQ(state->numVisibleLevels(), s.visible);
    // At progress 0 the key has not been written, so GetInt gives back the -1 passed as its
    // default.
    EXPECT_EQ(engine->store().GetInt("LevelProgress", -1), s.progress ? s.progress : -1);
  }
}

TEST_F(Progress, LowerLevelWritesNothing) {
  PlayerState::Instance()->CompleteLevel(3);
  // Change the file behind the store's back: a write would replace it.
  const auto file = game.data / "store.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // CompleteLevel runs. The store in memory has no Marker; a save from it would drop the key, and
  // the reload would not find it.
  std::ofstream(file) << R"({"ints": {"LevelProgress": 3, "Marker": 1}})";
  PlayerState::Instance()->CompleteLevel(2);
  engine->store().Reload();
  EXPECT_EQ(engine->store().GetInt("Marker"), 1);
}

TEST_F(Progress, SurvivesARestartWithTheSameDataFolder) {
  PlayerState::Instance()->CompleteLevel(2);
  // The old engine has to go first: assigning over it would start the new one while the old still
  // lives.
  engine.reset();
  EXPECT_EQ(PlayerState::Instance(), nullptr);  // no engine, no asset

  engine = game.StartEngine();
  ASSERT_NE(PlayerState::Instance(), nullptr);
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 2);
  EXPECT_EQ(PlayerState::Instance()->numVisibleLevels(), 3);
}

TEST(ProgressStore, StoredProgressOutsideTheBuildIsHeldToItsLevelsWithAnErrorNamingTheKey) {
  // The build of the Progress fixture: N = 4.
  struct Case {
    // 4 is the highest value taken without an error, though it shows no more levels than 3 does.
    // 2147483647 + 1 does not fit an int, so the value must be held to the range before the next
    // level is counted.
    long long stored;
    int progress, visible;
    bool error;
  } cases[] = {
      {0, 0, 1, false}, {3, 3, 4, false},         {4, 4, 4, false},           {9, 4, 4, true},
      {-1, 0, 1, true}, {2147483647, 4, 4, true}, {-2147483648LL, 0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    GameAssets game{5};
    game.data.Write("store.json",
                    R"({"ints": {"LevelProgress": )" + std::to_string(c.stored) + "}}");
    auto engine = game.StartEngine();
    engine->log().SetEcho(false, false);
    PlayerState* state = PlayerState::Instance();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->levelProgress(), c.progress);
    EXPECT_EQ(state->numVisibleLevels(), c.visible);
    if (c.error) {
      ASSERT_EQ(engine->log().Errors().size(), 1u);
      EXPECT_EQ(engine->log().Errors()[0],
                "STORE: LevelProgress " + std::to_string(c.stored) +
                    " is outside 0 to 4 (the levels of this build); read as " +
                    std::to_string(c.progress));
    } else {
      EXPECT_TRUE(engine->log().Errors().empty());
    }
    // Reading changes nothing stored; completing the next level stores its number.
    EXPECT_EQ(engine->store().GetInt("LevelProgress"), c.stored);
    // At 4 no level is left to complete. The stored -1 is read as 0, so completing level 1
    // replaces it with 1.
    if (c.progress < 4) {
      state->CompleteLevel(c.progress + 1);
      EXPECT_EQ(Store(game.data / "store.json", engine->log()).GetInt("LevelProgress"),
                c.progress + 1);
    }
  }
}

TEST_F(Progress, ProgressIsReadOnlyWhenTheAssetLoads) {
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 0);
  // Changing the key under a loaded asset does not reach it, and Load hands back that same object
  // instead of reading the store again.
  engine->store().SetInt("LevelProgress", 2);
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 0);
  EXPECT_EQ(Resources::Load<PlayerState>("Player"), PlayerState::Instance());
}

TEST(ProgressStore, CorruptStoreGivesDefaultsAndAnError) {
  GameAssets game;
  game.data.Write("store.json", R"({"ints": {"LevelProgress": 3)");
  auto engine = game.StartEngine();
  ASSERT_NE(PlayerState::Instance(), nullptr);
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 0);
  EXPECT_EQ(PlayerState::Instance()->numVisibleLevels(), 1);
  EXPECT_FALSE(engine->log().Errors().empty());

  // Progress made afterwards is kept.
  PlayerState::Instance()->CompleteLevel(1);
  engine.reset();
  engine = game.StartEngine();
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 1);
}

TEST(ProgressStore, WrongTypeUnderTheKeyCountsAsAbsent) {
  GameAssets game;
  game.data.Write("store.json", R"({"strings": {"LevelProgress": "three"}})");
  auto engine = game.StartEngine();
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 0);
}

TEST(ProgressStore, MissingAssetIsReportedByName) {
  GameAssets game;
  std::filesystem::remove(game.assets / "resources/Player.json");
  auto engine = game.StartEngine();
  EXPECT_EQ(PlayerState::Instance(), nullptr);
  EXPECT_TRUE(engine->log().Contains("resources/Player.json"));
}

TEST(LevelNumbering, MigratedProgressKeepsEveryChoosableLevelChoosable) {
  // Old levels 1, 2, 3, 4 are now numbers 1, 5, 2, 9.
  const std::vector<int> moved = {1, 5, 2, 9};
  struct Case {
    int old;
    int now;
  };
  // Old progress P opened old levels 1 … P + 1; the new progress opens each at its new number.
  const Case cases[] = {{0, 0}, {1, 4}, {2, 5}, {3, 8}, {4, 9}, {7, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE("old progress " + std::to_string(c.old));
    const int now = LevelNumbering::MigrateProgress(c.old, moved);
    EXPECT_EQ(now, c.now);
    for (int k = 1; k <= std::min(c.old + 1, 4); ++k)
      EXPECT_LE(moved[static_cast<size_t>(k - 1)], now + 1) << "old level " << k << " is shut";
  }
}

namespace {
// A build of six levels and the placeholder whose first edition had four levels, now at numbers
// 1, 5, 2 and 6.
class Migration : public ::testing::Test {
 protected:
  GameAssets game{8, R"("m_FirstEditionLevels": [1, 5, 2, 6])"};
};
}  // namespace

TEST_F(Migration, ProgressAndBestHeightsFollowTheirLevelsOnce) {
  game.data.Write("store.json",
                  R"({"ints": {"LevelProgress": 2, "BestHeightPercent_1": 40,)"
                  R"( "BestHeightPercent_2": 100, "BestHeightPercent_3": 55}})");
  {
    std::unique_ptr<Engine> engine = game.StartEngine();
    ASSERT_NE(PlayerState::Instance(), nullptr);
    EXPECT_EQ(PlayerState::Instance()->levelProgress(), 5);
    Store& store = engine->store();
    EXPECT_EQ(store.GetInt("BestHeightPercent_1", -1), 40);
    EXPECT_EQ(store.GetInt("BestHeightPercent_5", -1), 100);  // old level 2
    EXPECT_EQ(store.GetInt("BestHeightPercent_2", -1), 55);   // old level 3
    // No old level moved to number 3, so the 55 stored there must not stay behind as another
    // level's height.
    EXPECT_EQ(store.GetInt("BestHeightPercent_3", -1), -1);
    // Numbers from now on are of the new order.
    PlayerState::Instance()->CompleteLevel(6);
  }
  // A second start reads the new order's numbers as they are.
  std::unique_ptr<Engine> engine = game.StartEngine();
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 6);
  // This is what shows that the move ran once: done again, it would carry the 55 now at 2 over the
  // 100 at 5. Progress 6 would come out as 6 either way.
  EXPECT_EQ(engine->store().GetInt("BestHeightPercent_5", -1), 100);
}

TEST_F(Migration, ProgressBeyondTheFirstEditionIsOfThisOrder) {
  // 6 is more than the four first-edition levels, so the numbers must already be of the new order;
  // moving them would take the 70 from 2 to 5.
  game.data.Write("store.json", R"({"ints": {"LevelProgress": 6, "BestHeightPercent_2": 70}})");
  std::unique_ptr<Engine> engine = game.StartEngine();
  ASSERT_NE(PlayerState::Instance(), nullptr);
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 6);
  EXPECT_EQ(engine->store().GetInt("BestHeightPercent_2", -1), 70);
}

TEST_F(Migration, AFreshPlayerWritesNothingAtStart) {
  std::unique_ptr<Engine> engine = game.StartEngine();
  ASSERT_NE(PlayerState::Instance(), nullptr);
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 0);
  EXPECT_FALSE(std::filesystem::exists(game.data / "store.json"));
}
