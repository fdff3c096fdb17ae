/*
 * Checks the outline geometry that prepares polygons for Box2D: cleaning, convexity tests,
 * splitting a convex outline into small pieces and cutting a concave one into triangles. Results
 * are judged by what must hold for a correct answer, mainly counter-clockwise winding and a total
 * area equal to the outline's, so another valid way of cutting would pass too. Cleaning is the
 * exception and is compared corner by corner.
 */
#include "platform/physics/outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/param_name.h"

namespace {

// Sum of the triangles' areas, each of which must be counter-clockwise with area.
float TriangleArea(const std::vector<Outline>& triangles) {
  float sum = 0.0f;
  for (const Outline& t : triangles) {
    EXPECT_EQ(t.size(), 3u);
    // Checked for each triangle, since a flipped one could otherwise cancel against an overlap and
    // leave the sum right.
    EXPECT_GT(SignedArea(t), 0.0f) << "a triangle turned clockwise or flat";
    sum += SignedArea(t);
  }
  return sum;
}

}  // namespace

struct CleanCase {
  std::string name;
  Outline in;
  Outline expected;
};

class OutlineCleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(OutlineCleaning, KeepsOnlyTheTurningCorners) {
  // A copy, because CleanOutline edits the outline in place.
  Outline pts = GetParam().in;
  CleanOutline(pts);
  ASSERT_EQ(pts.size(), GetParam().expected.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_FLOAT_EQ(pts[i].x, GetParam().expected[i].x) << "corner " << i;
    EXPECT_FLOAT_EQ(pts[i].y, GetParam().expected[i].y) << "corner " << i;
  }
}

const float kNear = 0.5f * kWeldDistance;  // closer than the weld distance

// Corners keep their order, but the starting one may go: across the seam, (0.5, 0) lies between
// the last point (0, 0) and (1, 0), so the result starts at (1, 0). A flat outline ends with two
// points, so callers must check the count after cleaning.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineCleaning,
    ::testing::Values(
        CleanCase{
            "SquareUnchanged", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        CleanCase{"DuplicatePointsWelded",
                  {{0, 0}, {0, 0}, {1, 0}, {1, kNear}, {1, 1}, {0, 1}, {0, 0}},
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        CleanCase{"CollinearMidpointsDropped",
                  {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0, 1}},
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        CleanCase{"CollinearAcrossTheSeam",
                  {{0.5f, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
                  {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        CleanCase{"SpikeThatDoublesBackRemoved",
                  {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}, {0, 1}},
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        CleanCase{"AllCollinearCollapses", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {3, 0}}}),
    test::ParamName());

TEST(OutlineConvexity, StrictlyConvexCounterClockwiseOnly) {
  EXPECT_TRUE(IsConvex({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_FALSE(IsConvex({{0, 0}, {0, 1}, {1, 1}, {1, 0}})) << "clockwise";
  // At (1, 0.5) the edge (-1, 0.5) is followed by (1, 1.5); their cross product is -2, a right
  // turn.
  EXPECT_FALSE(IsConvex({{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}})) << "a reflex corner";
  EXPECT_TRUE(ValidConvex({{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_FALSE(ValidConvex({{0, 0}, {1, 0}, {1, kNear}, {0, 1}})) << "welded corners";
  EXPECT_FALSE(ValidConvex({{0, 0}, {1e-4f, 0}, {0, 1e-4f}})) << "no area";
  Outline nine;
  // Steps of 40 degrees put nine corners on a circle, one more than the eight Box2D allows by
  // default.
  for (int i = 0; i < 9; ++i) nine.push_back({std::cos(0.6981317f * i), std::sin(0.6981317f * i)});
  EXPECT_FALSE(ValidConvex(nine)) << "more corners than a Box2D polygon";
}

TEST(OutlineSplitting, AConvexOutlineBecomesFansBox2DTakesCoveringTheSameArea) {
  Outline circle;
  // Twenty corners, 18 degrees apart: too many for one Box2D polygon, so the split has to yield
  // several pieces.
  for (int i = 0; i < 20; ++i)
    circle.push_back({std::cos(0.31415927f * i), std::sin(0.31415927f * i)});
  std::vector<Outline> pieces;
  SplitConvex(circle, pieces);
  float area = 0.0f;
  for (const Outline& p : pieces) {
    EXPECT_TRUE(ValidConvex(p));
    area += SignedArea(p);
  }
  EXPECT_NEAR(area, SignedArea(circle), 1e-5f);
}

TEST(OutlineTriangulation, AConcaveOutlineIsCoveredExactlyByCounterClockwiseTriangles) {
  // An L and a comb: reflex corners whose ears must be refused.
  const std::vector<Outline> shapes = {
      {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
      {{0, 0},
       {5, 0},
       {5, 2},
       {4, 2},
       {4, 1},
       {3, 1},
       {3, 2},
       {2, 2},
       {2, 1},
       {1, 1},
       {1, 2},
       {0, 2}},
  };
  for (const Outline& shape : shapes) {
    std::vector<Outline> triangles;
    ASSERT_TRUE(Triangulate(shape, triangles));
    // A simple outline of n corners always takes n - 2 triangles: 4 for the L, 10 for the comb.
    EXPECT_EQ(triangles.size(), shape.size() - 2);
    EXPECT_NEAR(TriangleArea(triangles), SignedArea(shape), 1e-5f);
  }
}

TEST(OutlineTriangulation, NeverAnswersWithTrianglesThatMissTheOutline) {
  // Outlines that touch or cross themselves: a triangulation that claims success must still
  // be counter-clockwise triangles covering exactly the outline's area.
  const std::vector<Outline> shapes = {
      // Two squares meeting in the corner (1, 1), walked through it twice.
      {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}},
      // A figure eight whose edges cross.
      {{0, 0}, {2, 2}, {2, 0}, {0, 2}},
  };
  for (const Outline& shape : shapes) {
    std::vector<Outline> triangles;
    if (!Triangulate(shape, triangles)) continue;  // reported: the caller logs it
    EXPECT_NEAR(TriangleArea(triangles), SignedArea(shape), 1e-5f);
  }
}

TEST(OutlineTriangulation, ACrossingOutlineStopsAndReportsIt) {
  // The two lobes wind in opposite directions and their signed areas cancel to 0. Triangles with
  // positive area can't add up to that, so failure is the only right answer.
  const Outline crossing = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  std::vector<Outline> triangles;
  EXPECT_FALSE(Triangulate(crossing, triangles));
}
