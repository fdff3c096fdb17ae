// A small level run on its own, frame by frame: the build, the settings and a ball template in
// a temporary assets folder, a scene made of walls from JSON, and helpers to hold Space, touch
// and step frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/scene/loader.h"
#include "support/service_recorders.h"
#include "support/temp_dir.h"
#include "walls/wall.h"

namespace test {

using Json = nlohmann::ordered_json;

inline constexpr float kFrame = 1.0f / 60.0f;

inline Json Straight(float length) {
  return {{"name", "piece"},
          {"components", {{{"type", "WallPart"}, {"curve", false}, {"length", length}}}}};
}
inline Json Arc(float radius, int degrees) {
  return {{"name", "piece"},
          {"components",
           {{{"type", "WallPart"}, {"curve", true}, {"radius", radius}, {"degrees", degrees}}}}};
}
/// A wall object with halfWidth 10 mesh units; `fields` adds or replaces Wall fields.
inline Json WallObject(const std::string& name, Vector2 position, std::vector<Json> pieces,
                       Json fields = Json::object()) {
  Json wall = {{"type", "Wall"}, {"halfWidth", 10}};
  for (auto& [k, v] : fields.items()) wall[k] = v;
  return {{"name", name},         {"id", name},
          {"layer", "Wall"},      {"position", {position.x, position.y, 0}},
          {"components", {wall}}, {"children", pieces}};
}
/// A level object starting on wall `startWall`, with the band [minY, maxY].
inline Json LevelObject(const std::string& startWall, float minY = -5.0f, float maxY = 20.0f) {
  return {{"name", "Test Level"},
          {"components",
           {{{"type", "Level"},
             {"m_StartWall", "#" + startWall},
             {"m_LevelMinY", minY},
             {"m_LevelMaxY", maxY},
             {"m_Hash", "test-hash"}}}}};
}
inline Json GoalObject(Vector2 position, float radius = 0.3f) {
  return {{"name", "Goal"},
          {"layer", "Goal"},
          {"position", {position.x, position.y, 0}},
          {"components",
           {{{"type", "Goal"}},
            {{"type", "CircleCollider2D"}, {"isTrigger", true}, {"radius", radius}}}}};
}
inline Json ObstacleObject(const std::string& name, Vector2 position, float revealDistance) {
  return {{"name", name},
          {"layer", "Obstacle"},
          {"position", {position.x, position.y, 0}},
          {"components",
           {{{"type", "Obstacle"}, {"revealDistance", revealDistance}},
            {{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {0.4, 0.4}}}}},
          {"children", {{{"name", "Spikes"}}}}};
}

/// The ball template's Player fields used unless a test says otherwise: radius 0.1, no start
/// delay, no first-jump distance, 1 unit per second on walls and 2 in flight.
inline Json DefaultBall() {
  return {{"type", "Player"},
          {"radius", 0.1},
          {"moveSpeed", 1.0},
          {"jumpSpeed", 2.0},
          {"startDelay", 0.0},
          {"minDistanceBeforeFirstJump", 0.0},
          {"dieParticlePrefab", "prefab:Piece"}};
}

class PlayField {
 public:
  /// Writes the assets, loads `objects` as the level scene (build index 1) and runs its first
  /// frame, in which the level creates and places the ball. `ball` adds or
  /// replaces fields of the ball template's Player; `levelWidth` is the settings' play width.
  explicit PlayField(const Json& objects, const Json& ball = Json::object(),
                     float levelWidth = 6.0f) {
    Json player = DefaultBall();
    for (auto& [k, v] : ball.items()) player[k] = v;
    mDir.Write("build.json", R"({"scenes": ["menu.json", "level.json", "next.json"],
      "layers": ["Default", "Goal", "Obstacle", "Wall", "Player"]})");
    mDir.Write("menu.json", R"({"name": "Menu", "objects": []})");
    mDir.Write("next.json", R"({"name": "Next", "objects": [{"name": "Marker"}]})");
    Json settings = {{"type", "GameSettings"},
                     {"m_LevelWidth", levelWidth},
                     {"m_PlayerPrefab", "prefab:Ball"},
                     {"m_CameraPrefab", "prefab:Camera"},
                     {"m_StartModulePrefab", "prefab:StartModule"},
                     {"m_SfxPlayerPrefab", "prefab:SfxPlayer"},
                     {"m_MusicControllerPrefab", "prefab:Music"},
                     {"m_LevelSceneStartIdx", 1}};
    mDir.Write("resources/Game.json", settings.dump());
    Json components = Json::array();
    components.push_back({{"type", "SpriteRenderer"}});
    components.push_back({{"type", "TrailRenderer"}});
    components.push_back({{"type", "CircleCollider2D"}, {"isTrigger", true}, {"radius", 0.1}});
    components.push_back(player);
    Json ballTemplate = {{"name", "Ball"}, {"layer", "Player"}, {"components", components}};
    mDir.Write("prefabs/Ball.json", ballTemplate.dump());
    mDir.Write("prefabs/Piece.json",
               R"({"name": "Piece", "components": [
                   {"type": "CircleCollider2D", "radius": 0.5},
                   {"type": "Rigidbody2D", "gravityScale": 0}]})");
    mDir.Write("prefabs/Camera.json", R"({"name": "Camera", "components": [{"type": "Camera"}]})");
    mDir.Write("prefabs/StartModule.json", R"({"name": "StartModule"})");
    mDir.Write("prefabs/Sparks.json", R"({"name": "Sparks"})");
    mDir.Write("prefabs/SfxPlayer.json",
               R"({"name": "SfxPlayer", "components": [{"type": "SoundEffects"}]})");
    mDir.Write("prefabs/Music.json",
               R"({"name": "Music", "components": [{"type": "MusicController"}]})");
    mDir.Write("level.json", Json({{"name", "Level Scene"}, {"objects", objects}}).dump());
    EngineConfig config;
    config.assetsDir = mDir.path();
    config.registerTypes = RegisterGameTypes;
    mEngine = std::make_unique<Engine>(config);
    mEngine->log().SetEcho(false, false);
    mServices = std::make_unique<ServiceRecorders>(*mEngine);
    mEngine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single);
    Step();  // the level starts and makes the ball; the ball's own first update is frame 2
  }

  Engine& engine() { return *mEngine; }
  /// Every analytics event and sound of the run.
  ServiceRecorders& services() { return *mServices; }
  Player* ball() const { return Player::Active(); }
  Level* level() const { return Level::Active(); }
  Wall* wall(const std::string& name) const {
    for (Scene* s : mEngine->scenes().loadedScenes())
      for (GameObject* root : s->GetRootGameObjects())
        if (GameObject* o = root->FindInChildren(name))
          if (Wall* w = o->GetComponent<Wall>()) return w;
    return nullptr;
  }
  GameObject* object(const std::string& name) const {
    for (Scene* s : mEngine->scenes().loadedScenes())
      for (GameObject* root : s->GetRootGameObjects())
        if (GameObject* o = root->FindInChildren(name)) return o;
    return nullptr;
  }
  Vector2 ballXY() const { return ball()->transform().position().xy(); }

  /// Runs `frames` updates of `dt` seconds with the current input: simulation steps of `dt`, one
  /// per frame (a `dt` of 0 runs none).
  void Step(int frames = 1, float dt = kFrame) {
    if (dt > 0.0f) mEngine->SetSimulationStep(dt);
    for (int i = 0; i < frames; ++i) {
      mEngine->input().BeginFrame();
      if (mSpace) mEngine->input().KeyDown(KeyCode::Space);
      mEngine->Frame(dt);
    }
  }
  /// Steps until `done()` holds, at most `limit` frames. Returns whether it held.
  template <class F>
  bool StepUntil(F done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  void HoldSpace(bool held) {
    mSpace = held;
    if (!held) mEngine->input().KeyUp(KeyCode::Space);
  }
  /// One frame with Space held, then released: a single take-off if the ball is on a wall.
  void Tap() {
    HoldSpace(true);
    Step();
    HoldSpace(false);
  }

 private:
  TempDir mDir;
  std::unique_ptr<Engine> mEngine;
  std::unique_ptr<ServiceRecorders> mServices;
  bool mSpace = false;
};

/// The standard corridor: the start wall "Right" at x = 1 heading up (inner side facing left,
/// id 7, 4 units long) and the flipped wall "Left" at x = -1 (inner side facing right, id 8,
/// 8 units long). A ball of radius 0.1 runs at x = 0.8 on Right and at x = -0.8 on Left.
inline Json Corridor(Json leftFields = Json::object(), float maxY = 20.0f) {
  Json left = {{"flipped", true}, {"m_WallId", 8}};
  for (auto& [k, v] : leftFields.items()) left[k] = v;
  return Json::array({LevelObject("Right", -5.0f, maxY),
                      WallObject("Right", {1, 0}, {Straight(400)}, {{"m_WallId", 7}}),
                      WallObject("Left", {-1, 0}, {Straight(400), Straight(400)}, left),
                      GoalObject({0, 15})});
}

/// The corridor without its left wall: nothing to land on.
inline Json CorridorNoLeft(float maxY = 20.0f) {
  Json scene = Corridor({}, maxY);
  scene.erase(2);
  return scene;
}

}  // namespace test
