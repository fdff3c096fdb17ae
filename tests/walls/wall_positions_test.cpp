#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/near.h"
#include "support/wall_world.h"
#include "walls/wall.h"

using test::Arc;
using test::Near;
using test::Straight;
using test::WallSettings;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTol = 1e-5f;
const float kC45 = std::cos(kPi / 4);

class WallPositions : public ::testing::Test {
 protected:
  Vector3 Inner(Wall* wall, float p, float extra, bool expected = true) {
    Vector3 out;
    EXPECT_EQ(wall->GetInnerPosition(p, extra, out), expected) << "position " << p;
    return out;
  }
  Vector2 Jump(Wall* wall, float p, float angle, float angleCurve) {
    Vector2 out;
    EXPECT_TRUE(wall->GetJumpDirection(p, angle, angleCurve, out)) << "position " << p;
    return out;
  }

  test::WallWorld world;
};

}  // namespace

TEST_F(WallPositions, InnerPositionOnStraightsAndArcs) {
  Wall* wall = world.MakeWall(test::WorkedWallParts());
  // Straight: beside the inner edge at x = -(0.08 + radius).
  EXPECT_TRUE(Near(Inner(wall, 0.0f, 0.1f), {-0.18f, 0.0f, 0.0f}, kTol));
  EXPECT_TRUE(Near(Inner(wall, 0.3f, 0.1f), {-0.18f, 0.3f, 0.0f}, kTol));
  // Left arc halfway (22.5 degrees) with the inner path's own radius 0.08: R = 0.48.
  const float half = 0.64f + 0.06f * kPi;
  const float a = kPi / 8;
  EXPECT_TRUE(Near(Inner(wall, half, 0.08f),
                   {0.48f * std::cos(a) - 0.64f, 0.64f + 0.48f * std::sin(a), 0.0f}, kTol));
}

TEST_F(WallPositions, ArcExamplesWithWideWall) {
  Wall* left = world.MakeWall({Arc(64, 90)}, {.halfWidth = 16});
  Wall* right = world.MakeWall({Arc(64, -90)}, {.halfWidth = 16});
  const float s = 0.5f * kC45;
  EXPECT_TRUE(Near(Inner(left, left->totalLengthInner() / 2, 0.08f),
                   {0.40f * kC45 - 0.64f, 0.40f * s / 0.5f, 0.0f}, kTol));
  EXPECT_TRUE(Near(Inner(right, right->totalLengthInner() / 2, 0.08f),
                   {0.64f - 0.88f * kC45, 0.88f * kC45, 0.0f}, kTol));
  // Halfway along a 90 degree arc the local frame has turned by 45 degrees: with
  // jumpAngleCurve 45 the take-off points straight along -x of the segment's frame.
  EXPECT_TRUE(Near(Jump(left, left->totalLengthInner() / 2, 0.0f, 45.0f), {-1.0f, 0.0f}, kTol));
}

TEST_F(WallPositions, EndsOfANonLoopWall) {
  Wall* wall = world.MakeWall(test::WorkedWallParts());
  const float total = wall->totalLengthInner();
  const Vector3 start = Inner(wall, 0.0f, 0.08f);
  const Vector3 end = Inner(wall, total, 0.08f);
  // Past either end: false, pinned to the nearer end of the path.
  EXPECT_TRUE(Near(Inner(wall, total + 0.01f, 0.08f, false), end, kTol));
  EXPECT_TRUE(Near(Inner(wall, -0.1f, 0.08f, false), start, kTol));
  // The end frame holds the heading -45 degrees: the end point lies -0.16 along its x axis.
  const float s45 = std::sin(kPi / 4);
  const Vector2 endCentre{0.64f * (kC45 - 1), 0.64f + 1.92f * s45};
  EXPECT_TRUE(Near(end.xy(), endCentre + Vector2{-0.16f * kC45, 0.16f * s45}, kTol));

  Vector2 dir{9, 9};
  EXPECT_FALSE(wall->GetJumpDirection(total, 45, 45, dir));
  EXPECT_EQ(dir, Vector2(0, 0));
  EXPECT_FALSE(wall->GetJumpDirection(-0.01f, 45, 45, dir));
}

TEST_F(WallPositions, LoopPositionsWrap) {
  Wall* loop = world.MakeWall(test::WorkedWallParts(), {.isLoop = true});
  const float total = loop->totalLengthInner();
  EXPECT_TRUE(Near(Inner(loop, total + 1.0f, 0.08f), Inner(loop, 1.0f, 0.08f), kTol));
  EXPECT_TRUE(Near(Inner(loop, -0.5f, 0.08f), Inner(loop, total - 0.5f, 0.08f), kTol));
  EXPECT_TRUE(Near(Jump(loop, total + 1.0f, 30, 40), Jump(loop, 1.0f, 30, 40), kTol));
}

TEST_F(WallPositions, JumpDirectionOnStraights) {
  Wall* wall = world.MakeWall({Straight(200)});
  EXPECT_TRUE(Near(Jump(wall, 1.0f, 0.0f, 45.0f), {-1.0f, 0.0f}, kTol));
  EXPECT_TRUE(Near(Jump(wall, 1.0f, 90.0f, 45.0f), {0.0f, 1.0f}, kTol));
  EXPECT_TRUE(Near(Jump(wall, 1.0f, 45.0f, 0.0f), {-kC45, kC45}, kTol));
}

// A flipped wall mirrors every world answer across its object's y axis; startDegree rotates
// them and the object's position moves them, without any query looking at either.
TEST_F(WallPositions, FlippedAndRotatedWallsMirrorAndRotateWorldAnswers) {
  const Vector3 at{3.0f, 5.0f, 0.0f};
  Wall* plain = world.MakeWall(test::WorkedWallParts());
  Wall* flipped = world.MakeWall(test::WorkedWallParts(), {.flipped = true, .position = at});
  Wall* turned = world.MakeWall(test::WorkedWallParts(), {.startDegree = 90, .position = at});
  for (float p : {0.2f, 0.9f, 1.5f, 2.2f}) {
    SCOPED_TRACE(p);
    const Vector3 q = Inner(plain, p, 0.05f);
    const Vector2 d = Jump(plain, p, 30, 40);
    EXPECT_TRUE(Near(Inner(flipped, p, 0.05f), at + Vector3{-q.x, q.y, 0}, kTol));
    EXPECT_TRUE(Near(Jump(flipped, p, 30, 40), {-d.x, d.y}, kTol));
    EXPECT_TRUE(Near(Inner(turned, p, 0.05f), at + Vector3{-q.y, q.x, 0}, kTol));
    EXPECT_TRUE(Near(Jump(turned, p, 30, 40), {-d.y, d.x}, kTol));
    // The closest-position query inverts GetInnerPosition on the inner edge itself.
    const Vector3 edge = Inner(flipped, p, 0.0f);
    EXPECT_NEAR(flipped->GetClosestInnerWallPositionToPoint(edge.xy()), p, 1e-4f);
  }
}

TEST_F(WallPositions, ClosestPositionToPoint) {
  Wall* wall = world.MakeWall({Straight(100), Arc(64, 90)});
  // Beside the straight, before its start and on the arc.
  EXPECT_NEAR(wall->GetClosestInnerWallPositionToPoint({-0.5f, 0.3f}), 0.3f, kTol);
  // Far to the left the arc's end point is nearer than the straight's inner edge.
  EXPECT_NEAR(wall->GetClosestInnerWallPositionToPoint({-2.0f, 0.3f}), wall->totalLengthInner(),
              kTol);
  EXPECT_NEAR(wall->GetClosestInnerWallPositionToPoint({-0.1f, -3.0f}), 0.0f, kTol);
  const WallSegment& arc = (*wall->wallSegments())[1];
  // A point on the 45 degree radius of the arc (centre (-0.64, 1) wall-local).
  EXPECT_NEAR(wall->GetClosestInnerWallPositionToPoint({-0.64f + 0.2f * kC45, 1.0f + 0.2f * kC45}),
              arc.start + arc.length / 2, 1e-4f);
}

TEST(WallSegmentClosestPoint, StraightClampsAndArcEndsAnswerBeyondTheSweep) {
  test::WallWorld world;
  Wall* wall = world.MakeWall({Straight(100), Arc(64, 90)});
  const WallSegment& straight = (*wall->wallSegments())[0];
  float position = 0.0f;
  Vector2 point;
  ASSERT_TRUE(straight.GetClosestPoint({0.0f, -1.0f}, -0.08f, position, point));
  EXPECT_EQ(position, 0.0f);
  EXPECT_TRUE(Near(point, {-0.08f, 0.0f}, kTol));
  ASSERT_TRUE(straight.GetClosestPoint({0.0f, 5.0f}, -0.08f, position, point));
  EXPECT_EQ(position, 1.0f);

  // Beyond the end direction of the 90 degree left arc (centre (-0.64, 1)): the end point at
  // radius 0.56, wall position start + length.
  const WallSegment& arc = (*wall->wallSegments())[1];
  ASSERT_TRUE(arc.GetClosestPoint({-1.5f, 0.9f}, -0.08f, position, point));
  EXPECT_FLOAT_EQ(position, arc.start + arc.length);
  EXPECT_TRUE(Near(point, {-0.64f, 1.0f + 0.56f}, kTol));
  // On the centre there is no direction: false.
  EXPECT_FALSE(arc.GetClosestPoint({-0.64f, 1.0f}, -0.08f, position, point));
}
