// The ball's death pieces fall as bodies the physics moves; one that has fallen out of the view
// below everything it could land on removes itself, and no piece goes while it could be seen.
#include "gameplay/death_piece.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/temp_dir.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::vector<GameObject*> Pieces(Engine& engine) {
  std::vector<GameObject*> out;
  for (GameObject* root : engine.scenes().GetActiveScene()->GetRootGameObjects())
    if (root->GetComponent<DeathPiece>() && !root->destroyed()) out.push_back(root);
  return out;
}

void Frame(Engine& engine) {
  engine.input().BeginFrame();
  engine.Frame(kDt);
}

}  // namespace

TEST(DeathPieces, LeaveOnlyOnceOutOfViewBelowEveryWallAndAllGoInTheEnd) {
  // Level 24 (the largest shipped level): the ball dies on its start wall, its pieces fall
  // past the walls below and on for ever.
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  engine.log().SetEcho(false, false);
  ASSERT_NE(engine.scenes().LoadSceneImmediate(24, LoadSceneMode::Single), nullptr);
  for (int i = 0; i < 90; ++i) Frame(engine);
  ASSERT_NE(Player::Active(), nullptr);
  Player::Active()->Die();
  Frame(engine);
  std::vector<GameObject*> before = Pieces(engine);
  ASSERT_EQ(before.size(), 8u);
  const float floor = engine.physics().LowestStillSolidY();
  struct Seen {
    float y;
    float viewBottom;
  };
  std::vector<Seen> last(before.size());
  for (int frame = 0; frame < 900; ++frame) {
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const float viewBottom = camera->transform().position().y - camera->orthographicSize;
    std::vector<GameObject*> now = Pieces(engine);
    for (size_t i = 0; i < before.size(); ++i) {
      const bool alive = std::find(now.begin(), now.end(), before[i]) != now.end();
      if (!alive && before[i]) {
        // Gone this frame: the frame before, it was out of view and below every wall.
        EXPECT_LT(last[i].y, last[i].viewBottom) << "piece " << i << " went while in view";
        EXPECT_LT(last[i].y, floor) << "piece " << i << " went above a wall it could land on";
        before[i] = nullptr;
      } else if (alive) {
        last[i] = {before[i]->transform().position().y, viewBottom};
      }
    }
    Frame(engine);
  }
  EXPECT_TRUE(Pieces(engine).empty()) << "fifteen seconds on, every piece has fallen away";
}

TEST(DeathPieces, StayWhileAShapeBelowCouldStopThem) {
  // One piece out of view below the camera: with a static box further down it lands and stays;
  // without one nothing below it can stop it, and it goes.
  for (const bool floor : {true, false}) {
    SCOPED_TRACE(floor ? "a floor below" : "nothing below");
    TempDir dir;
    const std::string floorObject =
        floor ? R"(, {"name": "Floor", "position": [0, -40, 0], "components": [
                   {"type": "BoxCollider2D", "size": [40, 2]}]})"
              : "";
    dir.Write("scene.json", R"({"name": "pieces", "objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [
        {"type": "Camera", "orthographicSize": 5}]},
      {"name": "Piece", "position": [0, -20, 0], "scale": [0.1, 0.1, 1], "components": [
        {"type": "CircleCollider2D", "radius": 0.5},
        {"type": "Rigidbody2D", "bodyType": 0, "gravityScale": 0.6, "mass": 0.05,
         "linearDrag": 0.2, "bounciness": 0.5, "friction": 0.2},
        {"type": "DeathPiece"}]})" +
                                floorObject + "]}");
    Engine engine(EngineConfig{dir.path(), {}, RegisterGameTypes});
    engine.log().SetEcho(false, false);
    ASSERT_NE(engine.scenes().LoadSceneFileImmediate((dir / "scene.json").string(),
                                                     LoadSceneMode::Single),
              nullptr);
    for (int i = 0; i < 600; ++i) Frame(engine);
    EXPECT_EQ(Pieces(engine).size(), floor ? 1u : 0u);
    if (floor && !Pieces(engine).empty()) {
      EXPECT_NEAR(Pieces(engine).front()->transform().position().y, -39.0f, 0.2f)
          << "resting on the floor";
    }
  }
}
