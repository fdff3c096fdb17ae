// The game's solver on shipped levels, played headless in this process: it finds the route
// whose replay the build keeps (assets/levels/replays.json, found by the solver at 1/60 s), and
// a link's level is solved like a file.
#include "gameplay/level_solver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/game_types.h"
#include "app/headless_run.h"
#include "app/shared_level.h"
#include "flow/game_manager.h"
#include "gameplay/level.h"
#include "gameplay/level_document.h"
#include "platform/core/files.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "session/game_settings.h"
#include "session/level_link.h"
#include "support/service_recorders.h"

namespace {
const std::filesystem::path kAssets = INNERLINE_ASSETS_DIR;

std::string Replay(int level) {
  const auto text = ReadWholeFile(kAssets / "levels/replays.json");
  return nlohmann::json::parse(text.value_or("{}")).value(std::to_string(level), "");
}

// Short levels keep this quick under the sanitizers (level 5 is solved from its link below);
// every level is solved by `tools/level_report.py`, which runs the same solver.
TEST(ShippedLevelSolver, FindsTheRouteTheBuildReplays) {
  for (int level : {2}) {
    Options target;
    target.level = level;
    const SolveReport report = SolveLevel(target, kAssets);
    ASSERT_TRUE(report.won) << "level " << level << ": " << report.Summary();
    EXPECT_EQ(report.schedule, Replay(level)) << "level " << level;
    EXPECT_EQ(
        report.route.size(),
        static_cast<size_t>(std::count(report.schedule.begin(), report.schedule.end(), ',') + 1));
    EXPECT_GT(report.winRate, 0.0);
    EXPECT_LE(report.winRate, 1.0);
  }
}

TEST(ShippedLevelSolver, SolvesALevelFromItsLinkAsFromItsFile) {
  std::string error;
  const auto file = ReadWholeFile(kAssets / "levels/level05.json");
  const std::optional<std::string> canonical = CanonicalLevelText(file.value_or(""), error);
  ASSERT_TRUE(canonical) << error;
  const std::optional<SharedLevel> shared =
      DecodeLevelLink(LevelLinkAddress({*canonical, ""}), error);
  ASSERT_TRUE(shared) << error;
  Options target;
  target.scene = kLinkSceneName;
  target.sceneText = shared->level;
  const SolveReport report = SolveLevel(target, kAssets);
  EXPECT_EQ(report.schedule, Replay(5)) << report.Summary();
  std::string why;
  EXPECT_TRUE(ScheduleWins(target, report.schedule, kAssets, why)) << why;
}

// The editor proves a level while the game it runs in stays alive: the solver's runs keep
// their engine's statics apart, slice by slice, and the game's are as they were after each.
TEST(LevelSolverInTheGame, ProvesALevelInSlicesWhileTheGameRunsAndLeavesTheGameAsItWas) {
  Options target;
  target.scene = "edited level";
  target.sceneText = LevelDocument().CanonicalText();
  const SolveReport alone = SolveLevel(target, kAssets);
  ASSERT_TRUE(alone.won) << alone.Summary();

  Engine game(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  game.log().SetEcho(true, false);
  ServiceRecorders services(game);
  Screen::SetSize(360, 640);
  ASSERT_NE(game.scenes().LoadSceneImmediate(0, LoadSceneMode::Single), nullptr);
  for (int i = 0; i < 30; ++i) game.Frame(1.0 / 60.0);
  const GameManager* manager = GameManager::Instance();
  const GameSettings* settings = GameSettings::Instance();
  const Level* level = Level::Active();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(level, nullptr);

  HeadlessSimulator simulator(target, kAssets);
  LevelSolver solver(simulator);
  int slices = 0;
  while (!solver.Step(600)) {
    ++slices;
    ASSERT_EQ(Engine::CurrentOrNull(), &game);
    ASSERT_EQ(GameManager::Instance(), manager);
    ASSERT_EQ(GameSettings::Instance(), settings);
    ASSERT_EQ(Level::Active(), level);
    game.Frame(1.0 / 60.0);  // the game's own frame between two slices
  }
  EXPECT_GT(slices, 1);
  EXPECT_EQ(solver.report().schedule, alone.schedule)
      << solver.report().Summary() << solver.report().error << solver.report().note;
  EXPECT_EQ(solver.report().narrowest, alone.narrowest);
  EXPECT_EQ(Level::Active(), level);
  EXPECT_EQ(game.log().Errors().size(), 0u);
}
}  // namespace
