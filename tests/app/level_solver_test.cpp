// The game's solver on shipped levels, played headless in this process: it finds the route
// whose replay the build keeps (assets/levels/replays.json, found by the solver at 1/60 s), and
// a link's level is solved like a file.
#include "gameplay/level_solver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/headless_run.h"
#include "app/shared_level.h"
#include "platform/core/files.h"
#include "session/level_link.h"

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
}  // namespace
