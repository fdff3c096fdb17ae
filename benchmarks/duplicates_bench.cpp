// Cost of content with many copies: level 10 with N copies of one object, or one object with N
// copies of one component, loaded and played headless. Two figures per case: loading the scene
// with its first two frames (ms per load), and a steady frame after that (items_per_second is
// frames per second). Each family runs three sizes and reports the fitted growth
// (the _BigO and _RMS lines, best fit among 1, N, N log N, N^2, N^3): every case is meant
// to grow linearly with N. The largest N of a case is the most copies docs/content.md's limits
// let a scene hold (objects, components per object, children, collision shapes); N/4 and N/16
// give the growth.
//
// The copies sit on top of each other, the hardest case for the physics' pairing; "Spread"
// places them apart.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_types.h"
#include "platform/engine.h"

namespace {

using nlohmann::json;

constexpr float kDt = 1.0f / 60.0f;

json* FindObject(json& objects, const std::string& name) {
  for (json& o : objects) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children"))
      if (json* found = FindObject(o["children"], name)) return found;
  }
  return nullptr;
}

json Level10() {
  std::ifstream in(std::filesystem::path(INNERLINE_ASSETS_DIR) / "levels/level10.json");
  return json::parse(in);
}

/// N copies of the object `name` (ids dropped), in `parent`'s children or among the roots.
json CopiesOf(const std::string& name, const char* parent, int n, bool spread) {
  json scene = Level10();
  json original = *FindObject(scene["objects"], name);
  original.erase("id");
  json& into = parent ? (*FindObject(scene["objects"], parent))["children"] : scene["objects"];
  for (int i = 0; i < n; ++i) {
    json copy = original;
    copy["name"] = name + " copy " + std::to_string(i);
    if (spread) {
      json p = copy.value("position", json::array({0, 0, 0}));
      copy["position"] = {p[0], p[1].get<float>() + 0.01f * static_cast<float>(i), 0};
    }
    into.push_back(std::move(copy));
  }
  return scene;
}

/// N more copies of `component` on the object `name`.
json ComponentCopies(const std::string& name, const json& component, int n) {
  json scene = Level10();
  json& components = (*FindObject(scene["objects"], name))["components"];
  for (int i = 0; i < n; ++i) components.push_back(component);
  return scene;
}

/// N more objects without components.
json PlainObjects(int n) {
  json scene = Level10();
  for (int i = 0; i < n; ++i) scene["objects"].push_back({{"name", "plain"}});
  return scene;
}

/// N more pieces on one wall, bending left and right in turn so that the wall snakes on without
/// crossing itself.
json WallPieces(int n) {
  json scene = Level10();
  json& children = (*FindObject(scene["objects"], "Left 1"))["children"];
  for (int i = 0; i < n; ++i)
    children.push_back({{"name", "piece"},
                        {"components",
                         {{{"type", "WallPart"},
                           {"curve", true},
                           {"radius", 100},
                           {"degrees", i % 2 == 0 ? 3 : -3}}}}});
  return scene;
}

struct Case {
  const char* name;
  std::function<json(int n)> scene;
  int mostCopies;  // the most copies the content limits allow on top of level 10
};

const Case kCases[] = {
    {"PlainObjects", PlainObjects, 4000},
    {"Obstacles", [](int n) { return CopiesOf("Spike 1", nullptr, n, false); }, 2000},
    {"ObstaclesSpread", [](int n) { return CopiesOf("Spike 1", nullptr, n, true); }, 2000},
    {"Walls", [](int n) { return CopiesOf("Left 1", "Walls", n, false); }, 120},
    {"WallPieces", WallPieces, 120},
    {"WallComponents",
     [](int n) {
       return ComponentCopies("Left 1", {{"type", "Wall"}, {"halfWidth", 10}, {"m_WallId", 1}}, n);
     },
     60},
    {"BoxColliders",
     [](int n) {
       return ComponentCopies(
           "Spike 1", {{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {1, 1}}}, n);
     },
     60},
    {"Rigidbodies",
     [](int n) {
       return ComponentCopies("Goal", {{"type", "Rigidbody2D"}}, n);
     },
     60},
    {"SpriteRenderers",
     [](int n) {
       return ComponentCopies("Goal", {{"type", "SpriteRenderer"}, {"sprite", "sprite:Star"}}, n);
     },
     60},
    {"ObstacleComponents",
     [](int n) {
       return ComponentCopies("Spike 1", {{"type", "Obstacle"}}, n);
     },
     60},
    {"AudioSources",
     [](int n) {
       return ComponentCopies("Goal", {{"type", "AudioSource"}}, n);
     },
     60},
};

/// The case's scene written to a file of its own, removed with this object.
struct SceneFile {
  SceneFile(const Case& c, int n)
      : path(std::filesystem::temp_directory_path() /
             ("innerline-bench-" + std::to_string(getpid()) + "-" + c.name + "-" +
              std::to_string(n) + ".json")) {
    std::ofstream(path) << c.scene(n).dump();
  }
  ~SceneFile() { std::filesystem::remove(path); }
  std::filesystem::path path;
};

struct Headless {
  Headless() : engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    engine.log().SetEcho(false, false);
  }
  bool Load(const SceneFile& file) {
    return engine.scenes().LoadSceneFileImmediate(file.path.string(), LoadSceneMode::Single) !=
           nullptr;
  }
  Engine engine;
};

void BM_DuplicatesLoad(benchmark::State& state, const Case& c) {
  const int n = static_cast<int>(state.range(0));
  SceneFile file(c, n);
  Headless headless;
  for (auto _ : state) {
    if (!headless.Load(file)) {
      state.SkipWithError("the scene did not load");
      return;
    }
    headless.engine.Frame(kDt);
    headless.engine.Frame(kDt);
  }
  state.SetComplexityN(n);
}

void BM_DuplicatesFrame(benchmark::State& state, const Case& c) {
  const int n = static_cast<int>(state.range(0));
  SceneFile file(c, n);
  Headless headless;
  if (!headless.Load(file)) {
    state.SkipWithError("the scene did not load");
    return;
  }
  for (int i = 0; i < 10; ++i) headless.engine.Frame(kDt);
  for (auto _ : state) headless.engine.Frame(kDt);
  state.SetItemsProcessed(state.iterations());
  state.SetComplexityN(n);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_DuplicatesLoad/") + c.name).c_str(),
                                 BM_DuplicatesLoad, c)
        ->Arg(c.mostCopies / 16)
        ->Arg(c.mostCopies / 4)
        ->Arg(c.mostCopies)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oAuto);
    benchmark::RegisterBenchmark((std::string("BM_DuplicatesFrame/") + c.name).c_str(),
                                 BM_DuplicatesFrame, c)
        ->Arg(c.mostCopies / 16)
        ->Arg(c.mostCopies / 4)
        ->Arg(c.mostCopies)
        ->Unit(benchmark::kMicrosecond)
        ->Complexity(benchmark::oAuto);
  }
  return true;
}();

}  // namespace
