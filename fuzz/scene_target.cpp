// Scene files from hostile or careless hands: the loader builds them with the game's types over
// the shipped assets, and a scene that loads runs a few frames (Awake, Start, physics, Update)
// with a press of Space, then every ball in it dies and the frames run on, so what the scene's
// components instantiate in play (death pieces, a goal's sparks, background tiles) is built and
// stepped too. The scene never holds more collision shapes than the limit allows.
// One engine serves every input; between inputs every scene and surviving object is destroyed
// and the clock reset, so each input starts from the same empty engine.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "fuzz_targets.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/scene/limits.h"
#include "scratch_folder.h"

namespace {

// A loaded scene runs this many frames, with Space pressed on kPressFrame and released on
// kReleaseFrame, so the input, the ball's jump and the physics step run too.
constexpr int kFrames = 12;
constexpr int kPressFrame = 4;
constexpr int kReleaseFrame = 8;
// Frames after the deaths: the pieces fly apart through the physics and settle their contacts.
constexpr int kFramesAfterDeath = 20;
constexpr float kFrameSeconds = 1.0f / 60.0f;

struct SceneRig {
  ScratchFolder folder{"scene"};
  std::filesystem::path file = folder.path() / "fuzz_scene.json";
  Engine engine{EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}};

  // INNERLINE_FUZZ_ECHO=1 prints the engine's errors, to see why a seed does not load.
  SceneRig() { engine.log().SetEcho(std::getenv("INNERLINE_FUZZ_ECHO") != nullptr, false); }

  /// Back to an engine without scenes or objects: what the input built is destroyed (with its
  /// callbacks) at the end of a frame. A scene load the input queued completes in that frame's
  /// scene step, so the clearing repeats until nothing is left.
  void Reset() {
    SceneManager& scenes = engine.scenes();
    for (int round = 0; round < 4; ++round) {
      const auto loaded = scenes.loadedScenes();
      const auto survivors = scenes.persistentScene()->GetRootGameObjects();
      if (round > 0 && loaded.empty() && survivors.empty()) break;
      for (Scene* s : loaded) scenes.UnloadSceneAsync(s);
      for (GameObject* root : survivors) engine.Destroy(root);
      engine.Frame(kFrameSeconds);
    }
    engine.input().ReleaseAll();
    engine.input().BeginFrame();
    engine.time() = TimeState{};
    engine.log().Clear();
  }
};

/// Every ball of the loaded scenes, dead or alive.
std::vector<Player*> Balls(Engine& engine) {
  std::vector<Player*> balls;
  for (Scene* scene : engine.scenes().loadedScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      root->GetComponentsInChildren<Player>(balls, /*includeInactive=*/true);
  return balls;
}

/// Collision shapes the objects of each loaded scene were built with, the most of any scene.
int MostShapesInAScene(Engine& engine) {
  int most = 0;
  for (Scene* scene : engine.scenes().loadedScenes()) {
    int shapes = 0;
    std::vector<GameObject*> stack = scene->GetRootGameObjects();
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      shapes += g->loadedShapes();
      for (int i = 0; i < g->childCount(); ++i) stack.push_back(g->GetChild(i));
    }
    most = std::max(most, shapes);
  }
  return most;
}

}  // namespace

int FuzzSceneFile(const uint8_t* data, size_t size) {
  static SceneRig rig;
  {
    std::ofstream out(rig.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) FuzzFailure("scene", "cannot write the input file");
  }
  Scene* scene =
      rig.engine.scenes().LoadSceneFileImmediate(rig.file.string(), LoadSceneMode::Single);
  if (!scene) {
    // A scene that does not load says why, naming the file.
    const auto errors = rig.engine.log().Errors();
    if (errors.empty()) FuzzFailure("scene", "a scene failed to load without an error");
    if (errors.front().find("fuzz_scene.json") == std::string::npos)
      FuzzFailure("scene", "a load error does not name the scene file");
  } else {
    InputState& input = rig.engine.input();
    for (int frame = 1; frame <= kFrames; ++frame) {
      input.BeginFrame();
      if (frame == kPressFrame) input.KeyDown(KeyCode::Space);
      if (frame == kReleaseFrame) input.KeyUp(KeyCode::Space);
      rig.engine.Frame(kFrameSeconds);
    }
    for (Player* ball : Balls(rig.engine)) ball->Die();
    for (int frame = 0; frame < kFramesAfterDeath; ++frame) {
      input.BeginFrame();
      rig.engine.Frame(kFrameSeconds);
    }
    if (MostShapesInAScene(rig.engine) > kMaxShapesPerScene)
      FuzzFailure("scene", "a scene holds more collision shapes than the limit in play");
  }
  rig.Reset();
  return 0;
}
