// One frame of a 40-widget screen: the UI's part of the input step (layout, hit testing and
// the events of a finger dragging across the screen) and its render submission, headless (the
// draw list) and on an offscreen GLES context (the GPU's own work kept out of the timing).
// Reports the allocations of one frame in steady state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alloc_count.h"
#include "app/game_types.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/ui_input.h"
#ifdef INNERLINE_HAVE_SDL
#include "platform/backends/gl/gl.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/backends/sdl/sdl_backend.h"
#endif

namespace {

std::string Rect(float x, float y, float w, float h) {
  return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) +
         ", " + std::to_string(h) + "]}";
}

/// Title and subtitle, 12 buttons with labels, 6 toggles with checkmarks and 4 images: 40
/// graphics under one canvas.
std::string Screen40() {
  std::string children = R"({"name": "Title", "components": [)" + Rect(360, 1200, 600, 90) +
                         R"(, {"type": "Text", "text": "LEVEL 12", "fontSize": 72}]})";
  children += R"(, {"name": "Sub", "components": [)" + Rect(360, 1120, 600, 40) +
              R"(, {"type": "Text", "text": "Choose wisely", "fontSize": 28}]})";
  for (int i = 0; i < 12; ++i) {
    const float x = 200.0f + 320.0f * static_cast<float>(i % 2),
                y = 1000.0f - 80.0f * static_cast<float>(i / 2);
    children +=
        R"(, {"name": "Button)" + std::to_string(i) + R"(", "components": [)" +
        Rect(x, y, 280, 64) +
        R"(, {"type": "Image", "sprite": "sprite:Square", "color": "#00e5ff"}, {"type": "Button"}],
                "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Text", "text": "OPTION )" +
        std::to_string(i) + R"(", "fontSize": 30, "color": "#101020"}]}]})";
  }
  for (int i = 0; i < 6; ++i) {
    children +=
        R"(, {"name": "Toggle)" + std::to_string(i) + R"(", "components": [)" +
        Rect(120.0f + 96.0f * static_cast<float>(i), 420, 72, 72) +
        R"(, {"type": "Image", "sprite": "sprite:Ring"}, {"type": "Toggle", "isOn": true, "graphic": "#check)" +
        std::to_string(i) + R"("}], "children": [{"name": "Check", "id": "check)" +
        std::to_string(i) +
        R"(", "components": [{"type": "RectTransform", "sizeDelta": [30, 30]}, {"type": "Image", "sprite": "sprite:Dot"}]}]})";
  }
  for (int i = 0; i < 4; ++i)
    children += R"(, {"name": "Icon)" + std::to_string(i) + R"(", "components": [)" +
                Rect(150.0f + 140.0f * static_cast<float>(i), 250, 100, 100) +
                R"(, {"type": "Image", "sprite": "sprite:Star", "color": "#ffeb04"}]})";
  return R"({"name": "bench", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         children + "]}]}";
}

class UiScreen {
 public:
  UiScreen() : mEngine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    mEngine.log().SetEcho(true, false);
#ifdef INNERLINE_HAVE_SDL
    SdlBackendConfig config;
    config.width = 720;
    config.height = 1280;
    config.offscreen = true;
    config.fixedDt = 1.0f / 60.0f;
    config.scriptedHold = [](int) { return false; };
    mBackend = SdlBackend::Create(config, mError);
#endif
    Screen::SetSize(720, 1280);
    const auto file = std::filesystem::temp_directory_path() / "innerline-ui-bench.json";
    std::ofstream(file) << Screen40();
    mEngine.scenes().LoadSceneFileImmediate(file.string(), LoadSceneMode::Single);
    std::filesystem::remove(file);
    mEngine.input().TouchDown(0, {100, 300});
    for (int i = 0; i < 10; ++i) Frame();  // the finger goes down, starts dragging
  }

  /// The input step's UI part: layout, hit test, drag events for a finger that keeps moving.
  void Input() {
    InputState& in = mEngine.input();
    in.BeginFrame();
    mX = mX > 600.0f ? 100.0f : mX + 7.0f;
    in.TouchMove(0, {mX, 300.0f + mX});
    mEngine.uiInput().OnInput(in);
  }
  void Frame() {
    Input();
    mEngine.Frame(1.0f / 60.0f);
  }
  UiDrawList& list() {
    return mList;
  }
  std::vector<Canvas*>& canvases() {
    return mCanvases;
  }
  Engine& engine() {
    return mEngine;
  }
#ifdef INNERLINE_HAVE_SDL
  SdlBackend* backend() {
    return mBackend.get();
  }
#endif
  const std::string& error() const {
    return mError;
  }

 private:
  Engine mEngine;
  std::string mError;
#ifdef INNERLINE_HAVE_SDL
  std::unique_ptr<SdlBackend> mBackend;
#endif
  UiDrawList mList;
  std::vector<Canvas*> mCanvases;
  float mX = 100.0f;
};

// Each benchmark builds its own screen and tears it down at its end: the enabled canvases are
// listed process-wide, so a screen left behind would be laid out in every later benchmark's frame.
void BM_UiInputAndDrawList(benchmark::State& state) {
  UiScreen s;
  for (int i = 0; i < 10; ++i) {  // warm: every buffer at its size
    s.Input();
    BuildUiDrawList(720, 1280, s.canvases(), s.list());
  }
  const uint64_t before = AllocationCount();
  for (auto _ : state) {
    s.Input();
    BuildUiDrawList(720, 1280, s.canvases(), s.list());
    benchmark::DoNotOptimize(s.list().vertices().data());
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["quads"] = s.list().quadCount();
  state.counters["batches"] = static_cast<double>(s.list().batches().size());
}
BENCHMARK(BM_UiInputAndDrawList)->Unit(benchmark::kMicrosecond);

#ifdef INNERLINE_HAVE_SDL
void BM_UiFrameOnGl(benchmark::State& state) {
  UiScreen s;
  if (!s.backend()) {
    state.SkipWithError(("no GL context: " + s.error()).c_str());
    return;
  }
  s.backend()->MakeCurrent();
  for (int i = 0; i < 10; ++i) {
    s.Input();
    s.backend()->Render(s.engine().drawContext());
  }
  glFinish();
  const uint64_t before = AllocationCount();
  for (auto _ : state) {
    s.Input();
    s.backend()->Render(s.engine().drawContext());
    state.PauseTiming();
    glFinish();  // the driver's rasterising is not submission time
    state.ResumeTiming();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["draws"] = s.backend()->renderer().drawCount();
}
BENCHMARK(BM_UiFrameOnGl)->Unit(benchmark::kMicrosecond);

// The same frame with the canvas switched off: what the picture costs without any UI (the
// clear and the hand-over to the driver), the yardstick for the UI's share above.
void BM_UiFrameOnGlWithoutCanvas(benchmark::State& state) {
  UiScreen s;
  if (!s.backend()) {
    state.SkipWithError(("no GL context: " + s.error()).c_str());
    return;
  }
  s.backend()->MakeCurrent();
  std::vector<Canvas*> canvases;
  Canvas::SortedCanvases(canvases);
  for (Canvas* c : canvases) c->SetEnabled(false);
  glFinish();
  for (auto _ : state) {
    s.Input();
    s.backend()->Render(s.engine().drawContext());
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UiFrameOnGlWithoutCanvas)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
