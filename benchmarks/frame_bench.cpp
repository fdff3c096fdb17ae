// CPU time of a whole frame on the hand-made level24.json (first shipped as level 3) as the game
// runs it in a window: the engine's update (physics and trigger contacts, the ball, the walls,
// obstacles, the camera and its background layers) and the render submission to an offscreen GLES
// context of the phone-sized picture. The driver's rasterising (llvmpipe here, the GPU on a phone)
// is kept out of the timing. Compare the time with a 120 Hz phone's frame budget of 8.3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/game_types.h"
#include "gameplay/player.h"
#include "platform/backends/gl/gl.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/engine.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The hand-made level of eight walls, a loop and four obstacles (levels/level24.json), first
// shipped as level 3 and now level 24 of the build; the benchmark names keep its first number.
constexpr int kLevel3BuildIndex = 24;
// Take-off frames of the winning run (tests/gameplay/CMakeLists.txt), 1-based like --hold.
constexpr std::initializer_list<int> kWinningHolds = {70, 192, 253, 338, 490};

/// Level 3 on the offscreen backend, drawn at 540 × 960 every frame.
class Level3Frames {
 public:
  Level3Frames() : mEngine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    mEngine.log().SetEcho(true, false);
    SdlBackendConfig config;
    config.width = 540;
    config.height = 960;
    config.offscreen = true;
    config.fixedDt = kDt;
    config.scriptedHold = [](int) { return false; };
    mBackend = SdlBackend::Create(config, mError);
    if (mBackend) mEngine.SetRenderCallback([this] { mBackend->Render(mEngine.drawContext()); });
    Restart();
  }

  void Restart() {
    mEngine.scenes().LoadSceneImmediate(kLevel3BuildIndex, LoadSceneMode::Single);
    mFrame = 0;
  }
  /// One frame with Space held when `space`.
  void Frame(bool space) {
    ++mFrame;
    InputState& in = mEngine.input();
    in.BeginFrame();
    if (space)
      in.KeyDown(KeyCode::Space);
    else
      in.KeyUp(KeyCode::Space);
    mEngine.Frame(kDt);
  }
  /// Frames up to `last` with Space held in the listed ones.
  void Play(std::initializer_list<int> holds, int last) {
    while (mFrame < last) Frame(std::find(holds.begin(), holds.end(), mFrame + 1) != holds.end());
  }
  /// Waits for the driver to finish drawing, outside the timing.
  static void Finish(benchmark::State& state) {
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }

  SdlBackend* backend() { return mBackend.get(); }
  const std::string& error() const { return mError; }
  int frame() const { return mFrame; }

 private:
  Engine mEngine;
  std::string mError;
  std::unique_ptr<SdlBackend> mBackend;
  int mFrame = 0;
};

/// Frames per second (items_per_second; the 120 Hz budget is 120 of them) and the draws of the
/// last frame.
void Report(benchmark::State& state, Level3Frames& level) {
  state.SetItemsProcessed(state.iterations());
  state.counters["draws"] = level.backend()->renderer().drawCount();
}

// Every frame of the winning run in turn, from the start delay to the goal; the level is
// loaded again (untimed) after the win.
void BM_Level3WholeFrameWinningRun(benchmark::State& state) {
  Level3Frames level;
  if (!level.backend()) {
    state.SkipWithError(("no GL context: " + level.error()).c_str());
    return;
  }
  int runs = 0;
  for (auto _ : state) {
    const bool space = std::find(kWinningHolds.begin(), kWinningHolds.end(), level.frame() + 1) !=
                       kWinningHolds.end();
    level.Frame(space);
    Level3Frames::Finish(state);
    const Player* ball = Player::Active();
    if (!ball || ball->dead()) {
      state.PauseTiming();
      if (!ball || !ball->won()) {
        state.SkipWithError("the winning run did not win");
        break;
      }
      ++runs;
      level.Restart();
      state.ResumeTiming();
    }
  }
  state.counters["runs"] = runs;
  Report(state, level);
}
BENCHMARK(BM_Level3WholeFrameWinningRun)->Unit(benchmark::kMicrosecond);

// The ball orbiting the loop: a wall step per frame, the most walls and obstacles in view.
void BM_Level3WholeFrameBallOnLoop(benchmark::State& state) {
  Level3Frames level;
  if (!level.backend()) {
    state.SkipWithError(("no GL context: " + level.error()).c_str());
    return;
  }
  // The winning run's first three take-offs put the ball on the loop, where it stays.
  level.Play({70, 192, 253}, 320);
  const Player* ball = Player::Active();
  if (!ball || !ball->wall || ball->dead()) {
    state.SkipWithError("the ball did not reach the loop");
    return;
  }
  for (auto _ : state) {
    level.Frame(false);
    Level3Frames::Finish(state);
  }
  if (!ball->wall || ball->dead()) state.SkipWithError("the ball left the loop");
  Report(state, level);
}
BENCHMARK(BM_Level3WholeFrameBallOnLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
