// What a frame costs where little happens, headless, beside the yardsticks it is judged by:
// - the small looping level with 1,000 static walls far above the ball, against the same level
//   without them (BM_SmallLoopFrame): walls out of reach should cost next to nothing;
// - the largest level (level24.json) frames after the ball's death, its eight pieces falling:
//   once they have left the view they should cost nothing;
// - the whole game idle on the main menu, past the privacy notice.
// items_per_second is frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/game_app.h"
#include "app/game_status.h"
#include "app/game_types.h"
#include "app/input_script.h"
#include "app/options.h"
#include "gameplay/player.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "walls/wall.h"
#include "walls/wall_part.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kLevel24BuildIndex = 24;

void Frame(Engine& engine) {
  InputState& in = engine.input();
  in.BeginFrame();
  in.KeyUp(KeyCode::Space);
  engine.Frame(kDt);
}

/// A wall of `pieces` straight and curved pieces at `position`, as a root of the active scene.
void AddWall(Engine& engine, std::mt19937& rng, Vector3 position) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  GameObject* object = engine.CreateObject("Far wall");
  object->SetActive(false);
  object->SetLayer(LayerMask::NameToLayer("Wall"));
  object->transform().SetLocalPosition(position);
  for (int i = 0; i < 3; ++i) {
    auto* part = engine.CreateObject("piece", object)->AddComponent<WallPart>();
    part->curve = i % 2 == 1;
    part->length = 30.0f + unit(rng) * 60.0f;
    part->radius = 40.0f + unit(rng) * 40.0f;
    part->degrees = static_cast<int>(unit(rng) * 90.0f) - 45;
  }
  auto* wall = object->AddComponent<Wall>();
  wall->halfWidth = 10.0f;
  wall->revealDistance = 9.0f;
  wall->startDegree = static_cast<int>(unit(rng) * 360.0f);
  object->SetActive(true);
}

// The small loop with `walls` more walls spread over a band far above its area (the ball never
// sees them and never reaches them); range(0) = 0 is the level as it is.
void BM_SmallLoopFrameWithFarWalls(benchmark::State& state) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  engine.log().SetEcho(false, false);
  engine.scenes().LoadSceneFileImmediate(INNERLINE_BENCH_LEVELS_DIR "/small_loop.json",
                                         LoadSceneMode::Single);
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int walls = static_cast<int>(state.range(0));
  for (int i = 0; i < walls; ++i)
    AddWall(engine, rng, {unit(rng) * 8.0f - 4.0f, 100.0f + 1.5f * static_cast<float>(i), 0.0f});
  for (int i = 0; i < 240; ++i) Frame(engine);  // past the start delay, round the loop
  Player* ball = Player::Active();
  if (!ball || !ball->wall || ball->dead()) {
    state.SkipWithError("the ball is not running round the loop");
    return;
  }
  for (auto _ : state) Frame(engine);
  if (!ball->wall || ball->dead()) state.SkipWithError("the ball left the loop");
  state.SetItemsProcessed(state.iterations());
  state.counters["walls"] = walls;
}
BENCHMARK(BM_SmallLoopFrameWithFarWalls)->Arg(0)->Arg(1000);

// Level 24 after the ball's death: range(0) frames after it (0: the pieces in view, falling;
// 600: ten seconds later, long gone below the view), then every frame timed.
void BM_Level24FrameAfterDeath(benchmark::State& state) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  engine.log().SetEcho(false, false);
  const int after = static_cast<int>(state.range(0));
  // Kills the ball on its start wall and plays `after` frames; the timed frames follow.
  const auto die = [&] {
    engine.scenes().LoadSceneImmediate(kLevel24BuildIndex, LoadSceneMode::Single);
    for (int i = 0; i < 90; ++i) Frame(engine);
    Player* ball = Player::Active();
    if (!ball) return false;
    ball->Die();
    for (int i = 0; i < after; ++i) Frame(engine);
    return true;
  };
  if (!die()) {
    state.SkipWithError("no ball");
    return;
  }
  // At most two seconds of frames from one death: the first figure stays the pieces in view.
  int frames = 0;
  for (auto _ : state) {
    Frame(engine);
    if (after == 0 && ++frames == 120) {
      state.PauseTiming();
      frames = 0;
      die();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Level24FrameAfterDeath)->Arg(0)->Arg(600);

// The whole game (the persistent scene, the menu with level 1 behind it) on the main menu after
// the first launch's consent, nothing touched: one turn of the run loop.
void BM_MainMenuIdle(benchmark::State& state) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("innerline-bench-menu-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  {
    Options options;
    options.headless = true;
    options.dataDir = data.string();
    GameApp app(options);
    auto script = std::make_shared<InputScript>();
    std::string error;
    script->Parse(
        R"({"frame":20,"tap":"Canvas/PrivacyNotice/Panel/AgreeToggle"}
{"frame":25,"tap":"Canvas/PrivacyNotice/Panel/AgeToggle"}
{"frame":30,"tap":"Canvas/PrivacyNotice/Panel/DataToggle"}
{"frame":35,"tap":"Canvas/PrivacyNotice/Panel/ContinueButton"}
)",
        error);
    app.SetInputScript(script);
    if (app.Start(std::make_unique<HeadlessBackend>(options.dt, [](int) { return false; })) != 0) {
      state.SkipWithError("the game did not start");
      return;
    }
    for (int i = 0; i < 600; ++i) app.Tick();  // consent, the fade, the menu shown and settled
    if (SummaryLine(app.frames()).find("\"screen\":\"MainMenu\"") == std::string::npos) {
      state.SkipWithError(("not on the main menu: " + SummaryLine(app.frames())).c_str());
      return;
    }
    for (auto _ : state) app.Tick();
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_MainMenuIdle);

}  // namespace
