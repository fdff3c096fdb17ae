/*
 * Checks a wall as a component in a running engine: the layout of its piece objects, when a
 * changed piece triggers a rebuild, how the wall is revealed near the ball, and how its collision
 * edges count against the scene limit. Piece lengths and radii are given in units of which 100
 * make one world unit. The reveal tests advance time only through Frame(kDt) and read the drawn
 * length from the renderer's material, so they call GiveMaterial before the first frame.
 */
#include "walls/wall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gameplay/player.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/assets.h"
#include "platform/scene/limits.h"
#include "support/near.h"
#include "support/wall_world.h"

using test::Arc;
using test::Near;
using test::Straight;
using test::WallSettings;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = 1.0f / 60.0f;

class WallComponent : public ::testing::Test {
 protected:
  /// A ball at height y, the active one.
  Player* MakeBall(float y) {
    GameObject* o = world.engine.CreateObject("Ball");
    o->transform().SetPosition({0.0f, y, 0.0f});
    return o->AddComponent<Player>();
  }
  /// Gives the wall's renderer a shared material, as a level scene does.
  std::shared_ptr<Material> GiveMaterial(Wall* wall) {
    auto material = std::make_shared<Material>();
    wall->GetComponent<MeshRenderer>()->sharedMaterial = material;
    return material;
  }
  // Reads the copy that the renderer hands out through material(), not the sharedMaterial set by
  // GiveMaterial.
  static float MaxDistance(Wall* wall) {
    return wall->GetComponent<MeshRenderer>()->material()->GetFloat(
        Shader::PropertyToID("_MaxDistance"));
  }

  test::WallWorld world;
};

}  // namespace

TEST_F(WallComponent, LaysOutPiecesNamesAndPlacesTheirObjects) {
  Wall* wall = world.MakeWall(test::WorkedWallParts());
  ASSERT_TRUE(wall->wallSegments());
  EXPECT_EQ(wall->wallSegments()->size(), 3u);
  // The pieces are a straight of 64, a left arc of radius 64 over 45 degrees and a right arc of
  // the same radius over 90. The inner path runs 0.16 beside the centre, which gives the left arc
  // the radius 0.48 and the right one 0.80: 0.48 * pi/4 + 0.80 * pi/2 = 0.52 pi. Along the centre
  // it is 0.64 * 3/4 pi = 0.48 pi.
  EXPECT_NEAR(wall->totalLengthInner(), 0.64f + 0.52f * kPi, 1e-5f);
  EXPECT_NEAR(wall->totalLengthCenter(), 0.64f + 0.48f * kPi, 1e-5f);
  EXPECT_FALSE(wall->meshNeedsUpdate);
  GameObject* o = wall->gameObject();
  const float c = std::cos(45 * kPi / 180), s = std::sin(45 * kPi / 180);
  // Each piece object sits where the piece before it ends. The left arc turns about (-0.64, 0.64),
  // so after 45 degrees it ends at the third point.
  const Vector2 origins[] = {{0, 0}, {0, 0.64f}, {0.64f * (c - 1), 0.64f + 0.64f * s}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(o->GetChild(i)->name(), "Wall." + std::to_string(i));
    EXPECT_TRUE(Near(o->GetChild(i)->transform().localPosition().xy(), origins[i], 1e-6f));
  }
  // The mesh and, at run time, the collision outline (1 + 1 straight + 3 + 6 points per edge).
  ASSERT_NE(wall->GetComponent<MeshFilter>()->mesh, nullptr);
  EXPECT_EQ(wall->GetComponent<MeshFilter>()->mesh->triangles.size(), 6u + 3u + 3u);
  ASSERT_NE(wall->GetComponent<PolygonCollider2D>(), nullptr);
  EXPECT_EQ(wall->GetComponent<PolygonCollider2D>()->points().size(), 2u * (1 + 1 + 3 + 6));
  EXPECT_EQ(wall->wallId(), -1);
}

TEST_F(WallComponent, FlippedAndRotatedOnlyChangeTheObjectsTransform) {
  Wall* plain = world.MakeWall(test::WorkedWallParts());
  Wall* turned = world.MakeWall(test::WorkedWallParts(), {.flipped = true, .startDegree = 30});
  EXPECT_EQ(turned->transform().localScale(), Vector3(-1, 1, 1));
  EXPECT_FLOAT_EQ(turned->transform().localRotation(), 30.0f);
  // Exact equality is expected because neither setting may enter the layout.
  EXPECT_EQ(plain->totalLengthInner(), turned->totalLengthInner());
  EXPECT_EQ(plain->endTransform(), turned->endTransform());
}

TEST_F(WallComponent, WallWithoutPiecesGetsOneDefaultStraight) {
  Wall* wall = world.MakeWall({});
  EXPECT_EQ(wall->gameObject()->childCount(), 1);
  EXPECT_EQ(wall->gameObject()->GetChild(0)->name(), "Wall.0");
  EXPECT_NE(wall->gameObject()->GetChild(0)->GetComponent<WallPart>(), nullptr);
  EXPECT_NEAR(wall->totalLengthInner(), 0.64f, 1e-6f);
  EXPECT_NEAR(wall->totalLengthCenter(), 0.64f, 1e-6f);
}

TEST_F(WallComponent, EditingAPieceRebuildsOnlyItsWall) {
  Wall* a = world.MakeWall({Straight(64)});
  Wall* b = world.MakeWall({Straight(64)});
  world.engine.Frame(kDt);
  auto* part = a->gameObject()->GetChild(0)->GetComponent<WallPart>();
  EXPECT_FALSE(part->updated());
  part->length = 128;
  part->MarkUpdated();
  // The new length is in effect right after MarkUpdated, with no frame in between.
  EXPECT_NEAR(a->totalLengthInner(), 1.28f, 1e-6f);
  EXPECT_NEAR(b->totalLengthInner(), 0.64f, 1e-6f);
  // A piece without a wall parent drops its request.
  auto* loose = world.engine.CreateObject("loose")->AddComponent<WallPart>();
  world.engine.Frame(kDt);
  EXPECT_FALSE(loose->updated());
}

// A wall is laid out once with all its pieces, not once more per piece in their first frame
// (a wall of n pieces would cost n layouts); a piece added later still gets its rebuild.
TEST_F(WallComponent, PiecesRebuildTheirWallOnlyForWhatTheLayoutHasNotSeen) {
  std::vector<WallPartData> parts(200, Straight(8));
  Wall* wall = world.MakeWall(parts);
  // The version grows with each layout, so it also reveals a rebuild that leaves the lengths
  // unchanged.
  const uint32_t laidOut = wall->layoutVersion();
  world.engine.Frame(kDt);
  world.engine.Frame(kDt);
  EXPECT_EQ(wall->layoutVersion(), laidOut);
  EXPECT_NEAR(wall->totalLengthInner(), 200 * 0.08f, 1e-4f);

  GameObject* extra = world.engine.CreateObject("piece", wall->gameObject());
  extra->AddComponent<WallPart>()->length = 64;
  world.engine.Frame(kDt);
  EXPECT_EQ(wall->layoutVersion(), laidOut + 1);
  EXPECT_NEAR(wall->totalLengthInner(), 200 * 0.08f + 0.64f, 1e-4f);
  EXPECT_EQ(extra->name(), "Wall.200");
  // A second frame must not repeat the rebuild, as the new piece's request is used up.
  world.engine.Frame(kDt);
  EXPECT_EQ(wall->layoutVersion(), laidOut + 1);
}

TEST_F(WallComponent, RevealDistanceZeroShowsTheWholeWallInTheFirstFrame) {
  Wall* wall = world.MakeWall(test::WorkedWallParts());
  GiveMaterial(wall);
  world.engine.Frame(kDt);
  EXPECT_TRUE(wall->GetComponent<MeshRenderer>()->enabled());
  // -1 stands for a complete wall drawn without a limit.
  EXPECT_EQ(wall->showingLength(), -1.0f);
  EXPECT_EQ(MaxDistance(wall), -1.0f);
}

TEST_F(WallComponent, WorkedWallRevealsInItsTwentySixthGrowingFrame) {
  MakeBall(0.0f);
  Wall* wall = world.MakeWall(test::WorkedWallParts(), {.revealDistance = 2.0f});
  std::shared_ptr<Material> shared = GiveMaterial(wall);
  // Each frame adds 500 / 60 = 8.33 piece units. After 25 frames that is 208.3, still below the
  // centre length of 214.8 (0.64 + 0.48 pi in piece units). The 26th frame would reach 216.7, so
  // the value becomes -1 instead.
  for (int frame = 1; frame <= 25; ++frame) {
    world.engine.Frame(kDt);
    SCOPED_TRACE(frame);
    ASSERT_TRUE(wall->showing());
    EXPECT_TRUE(wall->GetComponent<MeshRenderer>()->enabled());
    EXPECT_NEAR(MaxDistance(wall), frame * kDt * 500.0f, 1e-3f);
  }
  world.engine.Frame(kDt);
  EXPECT_EQ(wall->showingLength(), -1.0f);
  EXPECT_EQ(MaxDistance(wall), -1.0f);
  // The level's shared material is left alone: the wall draws with its own copy.
  EXPECT_FALSE(shared->HasFloat(Shader::PropertyToID("_MaxDistance")));
}

TEST_F(WallComponent, RevealStartsOnlyStrictlyBelowBallPlusDistance) {
  MakeBall(0.0f);
  // The ball at y = 0 reaches up to 0 + 2. The wall at 1.9 is below that, while the one at exactly
  // 2.0 is not and stays hidden.
  Wall* near = world.MakeWall({Straight(64)}, {.revealDistance = 2.0f, .position = {0, 1.9f, 0}});
  Wall* far = world.MakeWall({Straight(64)}, {.revealDistance = 2.0f, .position = {0, 2.0f, 0}});
  GiveMaterial(near);
  GiveMaterial(far);
  world.engine.Frame(kDt);
  EXPECT_TRUE(near->showing());
  EXPECT_TRUE(near->GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(far->showing());
  EXPECT_FALSE(far->GetComponent<MeshRenderer>()->enabled());
  EXPECT_EQ(far->matMaxDistance(), 0.0f);
}

TEST_F(WallComponent, HiddenWallsStayHiddenWithoutABall) {
  // A distance of 100 would easily reach the wall, so only the lack of a ball keeps it hidden.
  Wall* wall = world.MakeWall({Straight(64)}, {.revealDistance = 100.0f});
  GiveMaterial(wall);
  for (int i = 0; i < 3; ++i) world.engine.Frame(kDt);
  EXPECT_FALSE(wall->showing());
  EXPECT_FALSE(wall->GetComponent<MeshRenderer>()->enabled());
}

TEST_F(WallComponent, ReEnablingACompleteWallRestartsItsRevealWhenTheBallComesNear) {
  Player* ball = MakeBall(0.0f);
  Wall* wall = world.MakeWall({Straight(64)}, {.revealDistance = 2.0f, .position = {0, 1, 0}});
  GiveMaterial(wall);
  // Ten frames are enough, since the eighth already passes the length of 64 with 66.7.
  for (int i = 0; i < 10; ++i) world.engine.Frame(kDt);
  ASSERT_EQ(MaxDistance(wall), -1.0f);

  // With the ball at -5 the reach ends at -3, below the wall at 1. Moving it before the toggle
  // keeps the reveal from restarting in the very next frame, so the state in between can be
  // checked.
  ball->transform().SetPosition({0, -5, 0});
  wall->gameObject()->SetActive(false);
  wall->gameObject()->SetActive(true);
  world.engine.Frame(kDt);
  // Out of reach: still drawn whole.
  EXPECT_FALSE(wall->showing());
  EXPECT_TRUE(wall->GetComponent<MeshRenderer>()->enabled());
  EXPECT_EQ(MaxDistance(wall), -1.0f);

  ball->transform().SetPosition({0, 0, 0});
  world.engine.Frame(kDt);
  // This is one frame's growth: the reveal starts from 0 again.
  EXPECT_NEAR(MaxDistance(wall), kDt * 500.0f, 1e-3f);
}

TEST_F(WallComponent, SetMatMaxDistanceSkipsUnchangedValues) {
  // Without a ball no growing frame writes a distance, so the copied material still lacks the
  // property.
  Wall* wall = world.MakeWall({Straight(64)}, {.revealDistance = 5.0f});
  GiveMaterial(wall);
  world.engine.Frame(kDt);
  // Right after the material copy the wall takes its material to hold 0.
  wall->SetMatMaxDistance(0.0f);
  // The property is absent rather than 0, which shows that the equal value was not written.
  EXPECT_FALSE(wall->GetComponent<MeshRenderer>()->material()->HasFloat(
      Shader::PropertyToID("_MaxDistance")));
  wall->SetMatMaxDistance(3.0f);
  EXPECT_EQ(MaxDistance(wall), 3.0f);
  EXPECT_EQ(wall->matMaxDistance(), 3.0f);
}

// The loader counts a wall's collision edges from its pieces before any layout; the count must
// match the outline the layout then builds, or the scene limit would not bound the real cost.
TEST_F(WallComponent, CountedShapesAreTheOutlineEdges) {
  // The cases cover angles around the outline's 15 degree step, both directions of turn, a zero
  // angle and full circles, where two separate counts would most easily drift apart.
  const std::vector<std::vector<WallPartData>> walls = {
      test::WorkedWallParts(),
      {Arc(64, 1), Arc(64, 15), Arc(64, 16), Arc(64, -16), Arc(64, 0)},
      {Arc(200, 360), Arc(200, -360), Straight(10), Arc(30, 359)},
      {Straight(64)},
  };
  for (size_t i = 0; i < walls.size(); ++i) {
    SCOPED_TRACE(i);
    Wall* wall = world.MakeWall(walls[i]);
    // For the first wall the sum is 2 + 2 + 6 + 12 = 22, equal to its 2 * (1 + 1 + 3 + 6) outline
    // points; a closed outline has one edge per point.
    int counted = 2;  // the wall's own
    for (int c = 0; c < wall->gameObject()->childCount(); ++c)
      counted += WallPart::OutlineEdges(*wall->gameObject()->GetChild(c)->GetComponent<WallPart>());
    const auto* collider = wall->GetComponent<PolygonCollider2D>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(static_cast<size_t>(counted), collider->points().size());
  }
}

TEST_F(WallComponent, ASceneOfWallsLoadsUpToTheShapeLimitAndNoFurther) {
  // 2 for the wall, 48 for each full turn, 2 for each straight. The pieces are read first (keys
  // in name order), so the wall's own two edges are the ones past the limit.
  const auto scene = [](int straights) {
    // Each arc entry ends in a comma, so at least one straight must follow to keep the JSON valid.
    std::string pieces;
    for (int i = 0; i < 85; ++i)
      pieces += R"({"components": [{"type": "WallPart", "curve": true, "radius": 200, )"
                R"("degrees": 360}]}, )";
    for (int i = 0; i < straights; ++i)
      pieces += std::string(i ? ", " : "") + R"({"components": [{"type": "WallPart"}]})";
    return R"({"objects": [{"name": "Coil", "components": [{"type": "Wall"}], "children": [)" +
           pieces + "]}]}";
  };
  static_assert(2 + 85 * 48 + 7 * 2 == kMaxShapesPerScene);
  world.dir.Write("limit.json", scene(7));
  // One more straight makes 4098 edges, two past the limit.
  world.dir.Write("beyond.json", scene(8));
  world.engine.log().SetEcho(false, false);
  EXPECT_NE(world.engine.scenes().LoadSceneFileImmediate("limit.json", LoadSceneMode::Single),
            nullptr);
  // The empty log here ties the single error counted below to beyond.json.
  EXPECT_TRUE(world.engine.log().Errors().empty());
  EXPECT_EQ(world.engine.scenes().LoadSceneFileImmediate("beyond.json", LoadSceneMode::Single),
            nullptr);
  ASSERT_EQ(world.engine.log().Errors().size(), 1u);
  EXPECT_NE(world.engine.log().Errors().front().find(
                "beyond.json: objects[0].components[0] (object \"Coil\", type Wall): more "
                "than 4096 collision shapes in one scene"),
            std::string::npos)
      << world.engine.log().Errors().front();
}
