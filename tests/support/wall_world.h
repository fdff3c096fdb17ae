// An engine with the game's types and helpers that build walls from pieces, for wall tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/core/object.h"
#include "platform/engine.h"
#include "support/temp_dir.h"
#include "walls/wall.h"
#include "walls/wall_layout.h"
#include "walls/wall_part.h"

namespace test {

inline WallPartData Straight(float length) {
  return {.curve = false, .length = length};
}
inline WallPartData Arc(float radius, int degrees) {
  return {.curve = true, .degrees = degrees, .radius = radius};
}

/// The authored values of a test wall besides its pieces.
struct WallSettings {
  float halfWidth = 8.0f;
  bool flipped = false;
  int startDegree = 0;
  bool isLoop = false;
  float revealDistance = 0.0f;
  Vector3 position{};
  GameObject* parent = nullptr;
};

/// The straight 64, left arc 64/45 and right arc 64/-90 wall with half width 8.
inline std::vector<WallPartData> WorkedWallParts() {
  return {Straight(64), Arc(64, 45), Arc(64, -90)};
}

class WallWorld {
 public:
  WallWorld() : engine(EngineConfig{dir.path(), {}, RegisterGameTypes}) {
    dir.Write("level.json", R"({"name": "level", "objects": []})");
    scene = engine.scenes().LoadSceneFileImmediate("level.json", LoadSceneMode::Single);
  }

  /// Root objects of the test's scene, in creation order.
  std::vector<GameObject*> roots() const { return scene->GetRootGameObjects(); }

  /// A wall object with one child per piece, laid out at once. The object is activated only
  /// after its fields are set, so Awake and OnEnable see the authored values.
  Wall* MakeWall(const std::vector<WallPartData>& parts, const WallSettings& s = {},
                 const std::string& name = "Wall") {
    GameObject* object = engine.CreateObject(name, s.parent);
    object->SetActive(false);
    object->transform().SetLocalPosition(s.position);
    for (const WallPartData& p : parts) {
      auto* part = engine.CreateObject("piece", object)->AddComponent<WallPart>();
      part->curve = p.curve;
      part->degrees = p.degrees;
      part->length = p.length;
      part->radius = p.radius;
    }
    auto* wall = object->AddComponent<Wall>();
    wall->halfWidth = s.halfWidth;
    wall->flipped = s.flipped;
    wall->startDegree = s.startDegree;
    wall->isLoop = s.isLoop;
    wall->revealDistance = s.revealDistance;
    object->SetActive(true);
    wall->ForceUpdate();
    return wall;
  }

  TempDir dir;
  Engine engine;
  Scene* scene = nullptr;
};

}  // namespace test
