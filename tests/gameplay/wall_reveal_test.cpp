// Walls waiting for their reveal are not polled while the level watches them: each wall's
// reveal state on every frame is the one the walls find polling every frame themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "walls/wall.h"

namespace {

/// Every wall's reveal state on every frame of a level run with Space held in `holds`.
std::vector<std::string> RevealFrames(int buildIndex, std::initializer_list<int> holds, int frames,
                                      bool watched) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  engine.log().SetEcho(false, false);
  EXPECT_NE(engine.scenes().LoadSceneImmediate(buildIndex, LoadSceneMode::Single), nullptr);
  if (!watched) Wall::ClearRevealWatcher(Level::Active());  // every wall polls
  std::vector<Wall*> walls;
  for (GameObject* root : engine.scenes().GetActiveScene()->GetRootGameObjects())
    root->GetComponentsInChildren<Wall>(walls, true);
  EXPECT_GT(walls.size(), 3u);
  std::vector<std::string> out;
  for (int frame = 1; frame <= frames; ++frame) {
    InputState& in = engine.input();
    in.BeginFrame();
    if (std::find(holds.begin(), holds.end(), frame) != holds.end())
      in.KeyDown(KeyCode::Space);
    else
      in.KeyUp(KeyCode::Space);
    engine.Frame(1.0f / 60.0f);
    std::ostringstream line;
    line << frame << ":";
    for (const Wall* w : walls)
      line << " " << w->showing() << "/" << w->showingLength() << "/" << w->matMaxDistance();
    out.push_back(line.str());
    const Player* ball = Player::Active();
    if (!ball || ball->dead()) break;
  }
  return out;
}

}  // namespace

TEST(WallReveal, WatchedWallsRevealOnTheFramesPollingFinds) {
  struct Case {
    int buildIndex;
    std::initializer_list<int> holds;
  } cases[] = {
      {1, {127, 187, 300, 380}},       // level 1, won
      {9, {103, 164, 349, 507}},       // level 9, won
      {24, {70, 192, 253, 338, 490}},  // level 24, won
      {24, {60, 61, 62, 300}},         // level 24, lost
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("build index " + std::to_string(c.buildIndex));
    const std::vector<std::string> polled = RevealFrames(c.buildIndex, c.holds, 900, false);
    const std::vector<std::string> watched = RevealFrames(c.buildIndex, c.holds, 900, true);
    ASSERT_GT(polled.size(), 100u);
    ASSERT_EQ(watched.size(), polled.size());
    for (size_t i = 0; i < polled.size(); ++i) ASSERT_EQ(watched[i], polled[i]);
  }
}
