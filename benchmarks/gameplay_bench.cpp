// Headless frames per second with the whole engine frame: physics step and trigger contacts,
// the ball, the walls, obstacles, the camera. On the small looping level (a loop, one more
// wall, an obstacle and the goal) the ball runs round the loop for ever; on the hand-made
// level24.json (first shipped as level 3: eight walls, a loop, four obstacles) two steady
// states: the ball orbiting the loop wall (a wall step per frame) and the ball hanging in flight
// in the open (a ray query against every wall per frame). items_per_second is frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/game_types.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "walls/wall.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The hand-made level of eight walls, a loop and four obstacles (levels/level24.json), first
// shipped as level 3 and now level 24 of the build; the benchmark names keep its first number.
constexpr int kLevel3BuildIndex = 24;

struct HeadlessLevel {
  /// The hand-made level of eight walls, a loop and four obstacles (build index 24).
  HeadlessLevel() : engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    engine.log().SetEcho(false, false);
    engine.scenes().LoadSceneImmediate(kLevel3BuildIndex, LoadSceneMode::Single);
  }
  /// A level scene from a file.
  explicit HeadlessLevel(const char* file)
      : engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    engine.log().SetEcho(false, false);
    engine.scenes().LoadSceneFileImmediate(file, LoadSceneMode::Single);
  }
  /// Frames 1..last with Space held in the frames listed (1-based, like --hold).
  void Play(std::initializer_list<int> holds, int last) {
    for (int frame = 1; frame <= last; ++frame)
      Frame(std::find(holds.begin(), holds.end(), frame) != holds.end());
  }
  void Frame(bool space = false) {
    InputState& in = engine.input();
    in.BeginFrame();
    if (space)
      in.KeyDown(KeyCode::Space);
    else
      in.KeyUp(KeyCode::Space);
    engine.Frame(kDt);
  }
  Engine engine;
};

void BM_SmallLoopFrame(benchmark::State& state) {
  HeadlessLevel level(INNERLINE_BENCH_LEVELS_DIR "/small_loop.json");
  // Past the start delay: the ball runs round its start wall, a loop.
  level.Play({}, 240);
  Player* ball = Player::Active();
  if (!ball || !ball->wall || ball->dead() || !(ball->time() > ball->startDelay)) {
    state.SkipWithError("the ball is not running round the loop");
    return;
  }
  for (auto _ : state) level.Frame();
  if (!ball->wall || ball->dead()) state.SkipWithError("the ball left the loop");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallLoopFrame);

void BM_Level3FrameBallOnLoop(benchmark::State& state) {
  HeadlessLevel level;
  // The winning schedule's first three take-offs put the ball on the loop, where it stays.
  level.Play({70, 192, 253}, 320);
  Player* ball = Player::Active();
  if (!ball || !ball->wall || ball->dead()) {
    state.SkipWithError("the ball did not reach the loop");
    return;
  }
  for (auto _ : state) level.Frame();
  if (!ball->wall || ball->dead()) state.SkipWithError("the ball left the loop");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Level3FrameBallOnLoop);

void BM_Level3FrameBallInFlight(benchmark::State& state) {
  HeadlessLevel level;
  level.Play({70}, 71);
  Player* ball = Player::Active();
  if (!ball || ball->wall || ball->dead()) {
    state.SkipWithError("the ball did not take off");
    return;
  }
  // Hang the ball in the open between the walls: it flies so slowly that every frame is a
  // flight frame with a full ray query and nothing is ever reached.
  ball->jumpSpeed = 1e-4f;
  ball->transform().SetPosition({0.0f, 4.5f, 0.0f});
  level.Frame();
  for (auto _ : state) level.Frame();
  if (ball->wall || ball->dead()) state.SkipWithError("the flight ended");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Level3FrameBallInFlight);

}  // namespace
