/*
 * Checks the segments, totals and end frame that LayOutWall derives from a list of wall pieces.
 * The pieces are fed to a WallBuilder in order, and each segment records the frame it starts in
 * and how far along the inner path it begins. Piece sizes are in mesh units, while results are in
 * wall-local units, 100 times smaller. Lengths follow the inner path but curveRadius is that of
 * the centre line, so the two must not be mixed when a segment is traced.
 */
#include "walls/wall_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "support/near.h"
#include "support/param_name.h"

using test::Near;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kScale = 0.01f;
// Already in wall-local units, so it equals 8 mesh units. With the default half width of 8, the
// inner path lies 16 mesh units from the centre line.
constexpr float kExtraRadius = 0.08f;
constexpr float kTol = 1e-5f;

WallPartData Straight(float length) {
  return {.curve = false, .length = length};
}
// Positive degrees turn left and negative ones right; the radius is that of the centre line.
WallPartData Arc(float radius, int degrees) {
  return {.curve = true, .degrees = degrees, .radius = radius};
}

// For tests that need only the layout; the builder is gone on return, so a test that inspects the
// outline or mesh makes its own.
WallLayout LayOut(const std::vector<WallPartData>& parts, float halfWidth = 8.0f) {
  WallBuilder builder(halfWidth, kScale);
  return LayOutWall(builder, parts, kExtraRadius);
}

// The frame expected at a point: origin in wall-local units, heading counter-clockwise from +y, no
// scaling.
Matrix4x4 Frame(Vector2 origin, float headingDegrees) {
  return Matrix4x4::TRS(Vector3(origin), headingDegrees, {1, 1, 1});
}

}  // namespace

TEST(WallLayout, StraightThenLeftAndRightArc) {
  WallBuilder builder(8.0f, kScale);
  const WallLayout layout =
      LayOutWall(builder, std::vector{Straight(64), Arc(64, 45), Arc(64, -90)}, kExtraRadius);
  ASSERT_EQ(layout.segments.size(), 3u);
  const float c45 = std::cos(45.0f * kDeg2Rad);
  const float s45 = std::sin(45.0f * kDeg2Rad);

  const WallSegment& s0 = layout.segments[0];
  EXPECT_TRUE(Near(s0.origin, {0, 0}, kTol));
  EXPECT_TRUE(Near(s0.localTransform, Frame({0, 0}, 0), kTol));
  EXPECT_EQ(s0.start, 0.0f);
  EXPECT_NEAR(s0.length, 0.64f, kTol);
  EXPECT_FALSE(s0.curved);
  EXPECT_EQ(s0.curveRadius, 0.0f);
  EXPECT_EQ(s0.curveDegree, 0);

  // The inner path of a left turn runs inside the bend: radius 64 - 8 - 8.
  const WallSegment& s1 = layout.segments[1];
  EXPECT_TRUE(Near(s1.origin, {0, 0.64f}, kTol));
  EXPECT_TRUE(Near(s1.localTransform, Frame({0, 0.64f}, 0), kTol));
  EXPECT_NEAR(s1.start, 0.64f, kTol);
  EXPECT_NEAR(s1.length, 0.12f * kPi, kTol);
  EXPECT_TRUE(s1.curved);
  EXPECT_NEAR(s1.curveRadius, 0.64f, kTol);
  EXPECT_EQ(s1.curveDegree, 45);

  // A right turn's inner path runs outside the bend: radius 64 + 8 + 8.
  const WallSegment& s2 = layout.segments[2];
  // The left arc's centre is (-0.64, 0.64). Turning 45 degrees about it at radius 0.64 ends at
  // about (-0.187, 1.093).
  const Vector2 o2{0.64f * (c45 - 1.0f), 0.64f + 0.64f * s45};
  EXPECT_TRUE(Near(s2.origin, o2, kTol));
  EXPECT_TRUE(Near(s2.localTransform, Frame(o2, 45), kTol));
  EXPECT_NEAR(s2.start, 0.64f + 0.12f * kPi, kTol);
  EXPECT_NEAR(s2.length, 0.4f * kPi, kTol);
  EXPECT_NEAR(s2.curveRadius, 0.64f, kTol);
  EXPECT_EQ(s2.curveDegree, -90);

  EXPECT_NEAR(layout.totalLengthInner, 0.64f + 0.52f * kPi, kTol);
  EXPECT_NEAR(layout.totalLengthCenter, 0.64f + 0.48f * kPi, kTol);
  // The right arc runs symmetrically about the +y direction, from heading 45 to -45, so x stays
  // that of o2 and y grows by 2 * 0.64 * s45.
  const Vector2 end{0.64f * (c45 - 1.0f), 0.64f + 1.92f * s45};
  EXPECT_TRUE(Near(layout.endTransform, Frame(end, -45), kTol));
  EXPECT_TRUE(Near(layout.endTransform * layout.endTransformInv, Matrix4x4::Identity(), kTol));

  // The builder is left holding the whole wall: 2 * (1 + 1 + 3 + 6) outline points.
  EXPECT_EQ(builder.GetPolygonPoints().size(), 22u);
  // The straight adds four vertices and each arc three, whether it turns 45 or 90 degrees; only
  // the outline is cut into chords.
  EXPECT_EQ(builder.CreateMesh().vertices.size(), 4u + 3u + 3u);
}

TEST(WallLayout, DefaultPieceIsAStraightOf64) {
  const WallLayout layout = LayOut({WallPartData{}});
  ASSERT_EQ(layout.segments.size(), 1u);
  EXPECT_FALSE(layout.segments[0].curved);
  EXPECT_NEAR(layout.totalLengthInner, 0.64f, kTol);
  EXPECT_NEAR(layout.totalLengthCenter, 0.64f, kTol);
}

// Compared exactly, since no piece has been added that could bring in rounding.
TEST(WallLayout, NoPiecesGiveAnEmptyLayoutAtTheOrigin) {
  const WallLayout layout = LayOut({});
  EXPECT_TRUE(layout.segments.empty());
  EXPECT_EQ(layout.totalLengthInner, 0.0f);
  EXPECT_EQ(layout.endTransform, Matrix4x4::Identity());
}

// The piece keeps its place in the list, so segment indices still match the parts. It moves
// nothing: the following straight starts at the same origin, and the total is 0.64 + 0 + 0.32.
TEST(WallLayout, ZeroDegreeArcIsACurvedSegmentOfNoLength) {
  const WallLayout layout = LayOut({Straight(64), Arc(64, 0), Straight(32)});
  ASSERT_EQ(layout.segments.size(), 3u);
  EXPECT_TRUE(layout.segments[1].curved);
  EXPECT_EQ(layout.segments[1].curveDegree, 0);
  EXPECT_EQ(layout.segments[1].length, 0.0f);
  EXPECT_TRUE(Near(layout.segments[2].origin, layout.segments[1].origin, 0.0f));
  EXPECT_NEAR(layout.totalLengthInner, 0.96f, kTol);
}

TEST(WallLayout, TightLeftArcInnerLengthIsNotClamped) {
  // Inner radius 16 - (8 + 8) = 0 and 10 - 16 = -6.
  EXPECT_EQ(LayOut({Arc(16, 45)}).segments[0].length, 0.0f);
  // The negative radius gives about -0.031, and the total takes it over unchanged, so a total can
  // be negative.
  EXPECT_NEAR(LayOut({Arc(10, 30)}).segments[0].length, -0.06f * 30.0f * kDeg2Rad, kTol);
  EXPECT_NEAR(LayOut({Arc(10, 30)}).totalLengthInner, -0.06f * 30.0f * kDeg2Rad, kTol);
}

struct TotalsCase {
  const char* name;
  std::vector<WallPartData> parts;
  // Zero or negative when left turns outweigh right ones; the radii play no part.
  float innerMinusCentre;  // wall-local units
  friend void PrintTo(const TotalsCase& value, std::ostream* os) { *os << value.name; }
};

class WallLayoutTotals : public ::testing::TestWithParam<TotalsCase> {};

// The inner path lies 16 mesh units inside the centre line, so each arc shifts the inner total
// by 0.16 * its angle in radians: shorter on a left turn, longer on a right turn.
TEST_P(WallLayoutTotals, InnerPathDiffersFromCentreByTheTurns) {
  const TotalsCase& c = GetParam();
  const WallLayout layout = LayOut(c.parts);
  // The straights add equally to both totals and drop out of the difference.
  EXPECT_NEAR(layout.totalLengthInner - layout.totalLengthCenter, c.innerMinusCentre, kTol);
  float sum = 0.0f;
  for (const WallSegment& s : layout.segments) {
    // Each start must equal the sum of the lengths before it, so the segments leave no gap or
    // overlap along the inner path.
    EXPECT_NEAR(s.start, sum, kTol);
    sum += s.length;
  }
  EXPECT_NEAR(layout.totalLengthInner, sum, kTol);
}

// 45 degrees left gives -0.16 * pi / 4, about -0.126, and 30 degrees right gives +0.084. In the
// last case the radii differ, yet equal opposite angles still cancel.
INSTANTIATE_TEST_SUITE_P(
    Walls, WallLayoutTotals,
    ::testing::Values(TotalsCase{"StraightsOnly", {Straight(64), Straight(4), Straight(512)}, 0.0f},
                      TotalsCase{"LeftArcIsShorter", {Arc(64, 45)}, -0.16f * kPi / 4},
                      TotalsCase{"RightArcIsLonger", {Arc(100, -30)}, 0.16f * kPi / 6},
                      TotalsCase{
                          "LeftAndRightCancel", {Arc(64, 45), Straight(10), Arc(32, -45)}, 0.0f}),
    test::ParamName());

TEST(WallLayout, WiderWallsMoveTheInnerPathFurtherIn) {
  // Half width 16: inner radius 64 - 24 = 40 on a left turn, 88 on a right turn.
  const WallLayout left = LayOut({Arc(64, 90)}, 16.0f);
  const WallLayout right = LayOut({Arc(64, -90)}, 16.0f);
  // A quarter turn at 0.40 is about 0.628 long, and at 0.88 about 1.382.
  EXPECT_NEAR(left.totalLengthInner, 0.40f * kPi / 2, kTol);
  EXPECT_NEAR(right.totalLengthInner, 0.88f * kPi / 2, kTol);
}

// Each segment's frame, moved along its own centre line, must land on the next segment's frame.
TEST(WallLayout, SegmentsChainEndToEnd) {
  // Mixes both turn directions with long and very short pieces. The arc of radius 4 has a negative
  // inner length, which must not disturb the frames, because these follow the centre line.
  const std::vector<WallPartData> parts = {Straight(100), Arc(40, 30), Arc(120, -45), Straight(7),
                                           Arc(64, -15),  Arc(4, 45),  Straight(512), Arc(128, 1)};
  const WallLayout layout = LayOut(parts);
  ASSERT_EQ(layout.segments.size(), parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    const WallSegment& s = layout.segments[i];
    Matrix4x4 move;
    if (!s.curved) {
      // On a straight the inner path is as long as the centre line, so length can serve as the
      // step. On an arc it cannot, so the step below comes from radius and angle.
      move = Frame({0, s.length}, 0);
    } else {
      const float a = std::fabs(static_cast<float>(s.curveDegree)) * kDeg2Rad;
      const float r = s.curveRadius;
      // A left arc bends towards -x and a right arc towards +x. For radius 0.4 and 30 degrees
      // left, x is about -0.054 and y is 0.2.
      const float x = s.curveDegree >= 0 ? std::cos(a) * r - r : r - std::cos(a) * r;
      move = Frame({x, std::sin(a) * r}, static_cast<float>(s.curveDegree));
    }
    // The last piece has no successor, so its end is compared with the wall's end frame.
    const Matrix4x4 next =
        i + 1 < parts.size() ? layout.segments[i + 1].localTransform : layout.endTransform;
    // The step is expressed in the segment's own frame, so it must be multiplied on the right.
    EXPECT_TRUE(Near(s.localTransform * move, next, 1e-4f));
    EXPECT_TRUE(Near(s.localTransform * s.localTransformInv, Matrix4x4::Identity(), 1e-5f));
  }
}
