// CPU time of one frame's render submission: collecting and sorting the renderers, uploading
// uniforms and issuing the draws of a level-sized scene (walls, sprites, a trail) to an
// offscreen GLES context. The GPU's (llvmpipe's) own work is kept out of the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "app/game_types.h"
#include "platform/backends/gl/gl.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/render/render_queue.h"
#include "walls/wall_builder.h"

namespace {

constexpr int kWalls = 40;  // a large level seen at once
constexpr int kPiecesPerWall = 10;
constexpr int kSprites = 60;  // background layers, goal, sparks, ball

/// The scene and, when a context can be made, the offscreen backend that draws it.
class RenderScene {
 public:
  RenderScene() : mEngine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    mEngine.log().SetEcho(true, false);
    SdlBackendConfig config;
    config.width = 540;
    config.height = 960;
    config.offscreen = true;
    config.fixedDt = 1.0f / 60.0f;
    config.scriptedHold = [](int) { return false; };
    mBackend = SdlBackend::Create(config, mError);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    mEngine.CreateObject("Camera")->AddComponent<Camera>()->orthographicSize = 6.0f;
    auto wallMaterial = mEngine.assets().GetMaterial("Wall");
    for (int w = 0; w < kWalls; ++w) {
      WallBuilder b(8.0f + 8.0f * unit(rng), 0.01f);
      for (int i = 0; i < kPiecesPerWall; ++i) {
        if (i % 2)
          b.AddCurve(40.0f + 80.0f * unit(rng), static_cast<int>(unit(rng) * 90) - 45);
        else
          b.AddStraight(30.0f + 120.0f * unit(rng));
      }
      GameObject* go = mEngine.CreateObject("Wall");
      go->transform().SetPosition({unit(rng) * 6 - 3, unit(rng) * 12 - 6, 0});
      go->transform().SetLocalRotation(unit(rng) * 360);
      go->AddComponent<MeshFilter>()->mesh = std::make_shared<Mesh>(b.CreateMesh());
      auto* r = go->AddComponent<MeshRenderer>();
      r->sharedMaterial = wallMaterial;
      r->material()->SetFloat("_MaxDistance", w % 3 ? -1.0f : 300.0f);
    }
    const char* sprites[] = {"BackdropDot", "BackdropStar", "Spark", "Ball"};
    for (int s = 0; s < kSprites; ++s) {
      GameObject* go = mEngine.CreateObject("Sprite");
      go->transform().SetPosition({unit(rng) * 6 - 3, unit(rng) * 12 - 6, unit(rng) * 4 - 1});
      auto* r = go->AddComponent<SpriteRenderer>();
      r->sprite = mEngine.assets().GetSprite(sprites[s % 4]);
      r->sharedMaterial = mEngine.assets().GetMaterial(s % 2 ? "SpriteAdditive" : "Sprite");
    }
    GameObject* ball = mEngine.CreateObject("Ball");
    ball->AddComponent<TrailRenderer>()->time = 10.0f;
    for (int i = 0; i < 30; ++i) {
      ball->transform().SetPosition({0.1f * i - 1.5f, 0.05f * i, -1});
      mEngine.Frame(1.0f / 60.0f);
    }
  }

  Engine& engine() { return mEngine; }
  SdlBackend* backend() { return mBackend.get(); }
  const std::string& error() const { return mError; }

 private:
  Engine mEngine;
  std::string mError;
  std::unique_ptr<SdlBackend> mBackend;
};

RenderScene& Scene() {
  static RenderScene scene;
  return scene;
}

void BM_RenderQueueBuild(benchmark::State& state) {
  Scene();
  RenderQueue queue;
  for (auto _ : state) {
    queue.Build();
    benchmark::DoNotOptimize(queue.items().data());
  }
  state.counters["renderers"] = static_cast<double>(queue.items().size());
}
BENCHMARK(BM_RenderQueueBuild);

void BM_RenderSubmission(benchmark::State& state) {
  RenderScene& scene = Scene();
  if (!scene.backend()) {
    state.SkipWithError(("no GL context: " + scene.error()).c_str());
    return;
  }
  scene.backend()->MakeCurrent();
  scene.backend()->Render(scene.engine().drawContext());  // uploads the meshes once
  glFinish();
  for (auto _ : state) {
    scene.backend()->Render(scene.engine().drawContext());
    state.PauseTiming();
    glFinish();  // the driver's rasterising is not submission time
    state.ResumeTiming();
  }
  state.counters["draws"] = scene.backend()->renderer().drawCount();
}
BENCHMARK(BM_RenderSubmission)->Unit(benchmark::kMicrosecond);

}  // namespace
