// Steady headless frames of the shipped levels allocate nothing: the ball running along a wall
// or round a loop, and the ball in flight with a ray query every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "app/game_types.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "support/allocation_count.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

/// A shipped level by build index, run frame by frame as the headless program runs it.
class ShippedLevel {
 public:
  explicit ShippedLevel(int buildIndex)
      : mEngine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    mEngine.log().SetEcho(false, false);
    mEngine.scenes().LoadSceneImmediate(buildIndex, LoadSceneMode::Single);
  }
  /// Frames up to `last` (1-based, like --hold) with Space held in the listed ones.
  void Play(std::initializer_list<int> holds, int last) {
    while (mFrame < last) Frame(std::find(holds.begin(), holds.end(), mFrame + 1) != holds.end());
  }
  void Frame(bool space = false) {
    ++mFrame;
    InputState& in = mEngine.input();
    in.BeginFrame();
    if (space)
      in.KeyDown(KeyCode::Space);
    else
      in.KeyUp(KeyCode::Space);
    mEngine.Frame(kDt);
  }
  /// Allocations made by `frames` more frames without input.
  int AllocationsOver(int frames) {
    test::AllocationCounter allocations;
    for (int i = 0; i < frames; ++i) Frame();
    return allocations.count();
  }

 private:
  Engine mEngine;
  int mFrame = 0;
};

}  // namespace

// Build index 22: the level that teaches the loop (four walls and a loop).
constexpr int kLoopLevel = 22;

TEST(SteadyFrames, BallOnTheLoopAllocatesNothing) {
  ShippedLevel level(kLoopLevel);
  // The winning schedule's first two take-offs put the ball on the level's loop.
  level.Play({86, 158}, 320);
  const Player* ball = Player::Active();
  ASSERT_TRUE(ball && ball->wall && !ball->dead());
  EXPECT_EQ(level.AllocationsOver(240), 0);
  EXPECT_TRUE(ball->wall && !ball->dead()) << "the ball left the loop";
}

TEST(SteadyFrames, BallInFlightAllocatesNothing) {
  ShippedLevel level(kLoopLevel);
  level.Play({70}, 71);
  Player* ball = Player::Active();
  ASSERT_TRUE(ball && !ball->wall && !ball->dead());
  // Slow enough that every frame is a flight frame with a ray query and nothing is reached.
  ball->jumpSpeed = 1e-4f;
  ball->transform().SetPosition({0.0f, 4.5f, 0.0f});
  level.Frame();
  EXPECT_EQ(level.AllocationsOver(240), 0);
  EXPECT_TRUE(!ball->wall && !ball->dead()) << "the flight ended";
}

TEST(SteadyFrames, BallRunningUpTheStartWallAllocatesNothing) {
  ShippedLevel level(1);
  level.Play({}, 90);  // past the start delay
  const Player* ball = Player::Active();
  ASSERT_TRUE(ball && ball->wall && !ball->dead());
  EXPECT_EQ(level.AllocationsOver(30), 0);
}
