/*
 * Checks the plane geometry helpers in MathUtils: crossings of lines, segments, circles and arcs,
 * plus points on the unit circle by angle. Larger groups are tables: a struct holds one row of
 * inputs and expected results, a TEST_P body runs a row, and INSTANTIATE_TEST_SUITE_P supplies the
 * rows. Results come back through reference parameters as fractions of a segment, line or arc, so
 * the tests check what is written on a miss as well as the returned bool. The inputs are chosen so
 * that the fractions can be worked out by hand.
 */
#include "geometry/math_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

#include "support/near.h"
#include "support/param_name.h"

using test::Near;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kInf = std::numeric_limits<float>::infinity();
// Absolute tolerance for results that go through division, roots or trigonometry. Values that must
// be exact, such as infinities and undivided numerators, are compared with EXPECT_EQ instead.
constexpr float kTol = 1e-5f;

}  // namespace

// Either answer is right, depending on whether the processor keeps subnormal floats or flushes
// them to zero.
TEST(MathUtilsEpsilon, IsTheSmallestPositiveFloatThisProcessorKeeps) {
  const float epsilon = MathUtils::Epsilon();
  EXPECT_TRUE(epsilon == std::numeric_limits<float>::denorm_min() ||
              epsilon == std::numeric_limits<float>::min());
  // The volatile variables make the halving happen at run time and be stored as a float. Folded at
  // compile time or held in a wider register, it could miss the flushing that this test is about.
  volatile float e = epsilon;
  volatile float half = e * 0.5f;
  EXPECT_GT(e, 0.0f);
  EXPECT_EQ(half, 0.0f);
}

// One row: segment a1-a2 against segment b1-b2. The tolerance epsilonPhi is in fractions of the
// second segment, not in units of length. PrintTo is found by googletest through
// argument-dependent lookup, so a failure shows the row's name rather than raw bytes.
struct SegmentCase {
  const char* name;
  Vector2 a1, a2, b1, b2;
  float epsilonPhi;
  bool hit;
  float lambda, phi;  // expected outputs, also on a miss
  friend void PrintTo(const SegmentCase& value, std::ostream* os) { *os << value.name; }
};

class MathUtilsSegments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(MathUtilsSegments, CrossingAndParameters) {
  const SegmentCase& c = GetParam();
  // No row expects -7, so an output that the call leaves unwritten fails the checks below.
  float lambda = -7.0f;
  float phi = -7.0f;
  EXPECT_EQ(MathUtils::TestSegmentIntersection(c.a1, c.a2, c.b1, c.b2, c.epsilonPhi, lambda, phi),
            c.hit);
  EXPECT_NEAR(lambda, c.lambda, kTol);
  EXPECT_NEAR(phi, c.phi, kTol);
}

// The tolerance widens only the second segment. With b from (1, 0.5) to (1, 1.5), the x axis is
// met at phi = (0 - 0.5) / 1 = -0.5: a tolerance of 0.4 rejects it, while 0.5 accepts it, limit
// included. The rows with tolerance 100 show that lambda gets no such slack: 1.2 and -0.1 still
// miss. Every miss expects 0 in both outputs, not the computed fractions.
INSTANTIATE_TEST_SUITE_P(
    Cases, MathUtilsSegments,
    ::testing::Values(
        SegmentCase{"CrossInTheMiddle", {0, 0}, {2, 0}, {1, -1}, {1, 1}, 0.0f, true, 0.5f, 0.5f},
        SegmentCase{"BeforeSecondStartBeyondTolerance",
                    {0, 0},
                    {2, 0},
                    {1, 0.5f},
                    {1, 1.5f},
                    0.4f,
                    false,
                    0,
                    0},
        SegmentCase{"BeforeSecondStartWithinTolerance",
                    {0, 0},
                    {2, 0},
                    {1, 0.5f},
                    {1, 1.5f},
                    0.5f,
                    true,
                    0.5f,
                    -0.5f},
        SegmentCase{"BeyondSecondEndWithinTolerance",
                    {0, 0},
                    {2, 0},
                    {1, -1.5f},
                    {1, -0.5f},
                    0.5f,
                    true,
                    0.5f,
                    1.5f},
        SegmentCase{
            "FirstSegmentStopsShort", {0, 0}, {1, 0}, {1.2f, -1}, {1.2f, 1}, 100.0f, false, 0, 0},
        SegmentCase{"FirstSegmentStartsBeyond",
                    {0, 0},
                    {1, 0},
                    {-0.1f, -1},
                    {-0.1f, 1},
                    100.0f,
                    false,
                    0,
                    0},
        SegmentCase{"FirstSegmentEndsAreInclusive",
                    {0, 0},
                    {1, 0},
                    {1, -1},
                    {1, 1},
                    0.0f,
                    true,
                    1.0f,
                    0.5f},
        SegmentCase{"FirstSegmentStartIsInclusive",
                    {0, 0},
                    {1, 0},
                    {0, -1},
                    {0, 1},
                    0.0f,
                    true,
                    0.0f,
                    0.5f},
        SegmentCase{"SecondSegmentEndsAreInclusive",
                    {0, 0},
                    {2, 0},
                    {1, 0},
                    {1, 1},
                    0.0f,
                    true,
                    0.5f,
                    0.0f},
        SegmentCase{"Parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, 1.0f, false, 0, 0},
        SegmentCase{"Collinear", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 1.0f, false, 0, 0}),
    test::ParamName());

TEST(MathUtilsSegments, OverloadWithoutToleranceIsExactAtTheSecondSegmentsEnds) {
  float lambda = 0.0f;
  float phi = 0.0f;
  EXPECT_TRUE(MathUtils::TestSegmentIntersection({0, 0}, {2, 0}, {1, 0}, {1, 1}, lambda, phi));
  // Here phi is -0.01 / 0.99, about -0.01, so even a small slack would turn this into a hit.
  EXPECT_FALSE(MathUtils::TestSegmentIntersection({0, 0}, {2, 0}, {1, 0.01f}, {1, 1}, lambda, phi));
}

// With directions da = (1, 0) and db = (3, 0), and b1 - a1 = (0, 1), the numerators are cross(b1 -
// a1, db) = -3 and cross(b1 - a1, da) = -1. The divisor cross(da, db) is 0, so they come back as
// they are, and callers must not read them as fractions.
TEST(MathUtilsLines, ParallelLinesGiveTheUndividedNumerators) {
  float la = 0.0f;
  float lb = 0.0f;
  EXPECT_FALSE(MathUtils::TestLineIntersection({0, 0}, {1, 0}, {0, 1}, {3, 1}, la, lb));
  EXPECT_EQ(la, -3.0f);
  EXPECT_EQ(lb, -1.0f);
}

// The second line runs down x = 3 from y = 2, one unit per step, so it reaches y = 0 after 2
// steps, and the first line reaches x = 3 after 3.
TEST(MathUtilsLines, CrossingParametersLieOutsideTheSegmentsToo) {
  float la = 0.0f;
  float lb = 0.0f;
  EXPECT_TRUE(MathUtils::TestLineIntersection({0, 0}, {1, 0}, {3, 2}, {3, 1}, la, lb));
  EXPECT_NEAR(la, 3.0f, kTol);
  EXPECT_NEAR(lb, 2.0f, kTol);
}

// Only a cross product below ten times the smallest positive float counts as parallel; lines
// that are nearly parallel still cross, however far away.
TEST(MathUtilsLines, ParallelThresholdCatchesOnlyAVanishingCrossProduct) {
  const float epsilon = MathUtils::Epsilon();
  float la = 0.0f;
  float lb = 0.0f;
  // The cross product of (k * epsilon, 0) and (0, 1) is k * epsilon; the lines meet at a1.
  EXPECT_FALSE(MathUtils::TestLineIntersection({0, 0}, {9 * epsilon, 0}, {0, -1}, {0, 0}, la, lb));
  EXPECT_EQ(la, 0.0f);
  // The undivided numerator again: cross((0, -1), (9 * epsilon, 0)) = 9 * epsilon. Above the
  // threshold the same expression is divided, 11 * epsilon / (11 * epsilon), which gives the 1
  // expected below.
  EXPECT_EQ(lb, 9 * epsilon);
  EXPECT_TRUE(MathUtils::TestLineIntersection({0, 0}, {11 * epsilon, 0}, {0, -1}, {0, 0}, la, lb));
  EXPECT_EQ(la, 0.0f);
  EXPECT_EQ(lb, 1.0f);

  EXPECT_TRUE(MathUtils::TestLineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1 - 1e-6f}, la, lb));
  // The exact answer is about 1 / 1e-6, a million, but 1 - 1e-6f is rounded to a float, so only a
  // loose lower bound is checked.
  EXPECT_GT(lb, 1e5f);
}

// The circle is crossed at x = -1 and x = 1, which are 1/4 and 3/4 of the way from -2 to 2. The
// smaller fraction comes first.
TEST(MathUtilsCircle, LineThroughTheCentreCrossesTwice) {
  float l0 = 0.0f;
  float l1 = 0.0f;
  EXPECT_TRUE(MathUtils::TestLineCircleIntersection({-2, 0}, {2, 0}, {0, 0}, 1.0f, l0, l1));
  EXPECT_NEAR(l0, 0.25f, kTol);
  EXPECT_NEAR(l1, 0.75f, kTol);
  // Fractions of the vector a -> b, beyond its ends and in its direction.
  EXPECT_TRUE(MathUtils::TestLineCircleIntersection({3, 1}, {4, 1}, {0, 1}, 1.0f, l0, l1));
  EXPECT_NEAR(l0, -4.0f, kTol);
  EXPECT_NEAR(l1, -2.0f, kTol);
}

struct CircleMissCase {
  const char* name;
  Vector2 a, b, c;
  float r;
  friend void PrintTo(const CircleMissCase& value, std::ostream* os) { *os << value.name; }
};

class MathUtilsCircleMiss : public ::testing::TestWithParam<CircleMissCase> {};

// The outputs start at 0, so the infinities must have been written by the call.
TEST_P(MathUtilsCircleMiss, GivesInfinity) {
  const CircleMissCase& c = GetParam();
  float l0 = 0.0f;
  float l1 = 0.0f;
  EXPECT_FALSE(MathUtils::TestLineCircleIntersection(c.a, c.b, c.c, c.r, l0, l1));
  EXPECT_EQ(l0, kInf);
  EXPECT_EQ(l1, kInf);
}

// Touching is not crossing: the tangent has one common point, yet counts as a miss. PointLine lies
// inside the circle but has no direction to divide by. The negative radius has the same square as
// 1, so a test on the square alone would report crossings at 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MathUtilsCircleMiss,
    ::testing::Values(CircleMissCase{"Tangent", {-2, 1}, {2, 1}, {0, 0}, 1.0f},
                      CircleMissCase{"Passes", {-2, 3}, {2, 3}, {0, 0}, 1.0f},
                      CircleMissCase{"PointLine", {0.5f, 0}, {0.5f, 0}, {0, 0}, 1.0f},
                      CircleMissCase{"ZeroRadius", {-1, 0}, {1, 0}, {0, 0}, 0.0f},
                      CircleMissCase{"NegativeRadius", {-1, 0}, {1, 0}, {0, 0}, -1.0f}),
    test::ParamName());

// The arc runs from rad0 to rad1 in radians, and phi is the fraction of that sweep. A row that
// misses may still expect finite outputs.
struct ArcCase {
  const char* name;
  Vector2 a, b, c;
  float r, rad0, rad1, epsilonPhi;
  bool hit;
  float lambda, phi;
  friend void PrintTo(const ArcCase& value, std::ostream* os) { *os << value.name; }
};

class MathUtilsArc : public ::testing::TestWithParam<ArcCase> {};

TEST_P(MathUtilsArc, CrossingAndParameters) {
  const ArcCase& c = GetParam();
  float lambda = -7.0f;
  float phi = -7.0f;
  EXPECT_EQ(MathUtils::TestLineSegmentCircleSegment(c.a, c.b, c.c, c.r, c.rad0, c.rad1,
                                                    c.epsilonPhi, lambda, phi),
            c.hit);
  // Infinity minus infinity is NaN, so infinite results are compared for equality, not by
  // distance.
  if (std::isinf(c.lambda)) {
    EXPECT_EQ(lambda, c.lambda);
    EXPECT_EQ(phi, c.phi);
  } else {
    EXPECT_NEAR(lambda, c.lambda, kTol);
    EXPECT_NEAR(phi, c.phi, kTol);
  }
}

const float kRoot3Half = std::sqrt(3.0f) / 2.0f;
const Vector2 kMid8{std::cos(4.0f * kDeg2Rad), std::sin(4.0f * kDeg2Rad)};

// Lines at y = 0.5 cut the unit circle at 30 and 150 degrees, where x is plus or minus sqrt(3)/2.
// On the quarter arc 30 / 90 gives phi = 1/3. In FirstCrossingInTheSweepDecides, the tolerance of
// -0.2 narrows the accepted phi to 0.2..0.8: the first crossing has 30 / 270 = 1/9 and fails,
// while the second, 150 / 270, would pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, MathUtilsArc,
    ::testing::Values(
        // The crossing at x = -sqrt(3)/2 lies outside the quarter arc; the one at +sqrt(3)/2
        // inside it, 30 degrees from its start.
        ArcCase{"SecondCrossingInsideTheSweep",
                {-2, 0.5f},
                {2, 0.5f},
                {0, 0},
                1.0f,
                0,
                kPi / 2,
                0.0f,
                true,
                (2 + kRoot3Half) / 4,
                1.0f / 3.0f},
        ArcCase{"OnlyWhereTheArcIsAbsent",
                {-2, -0.5f},
                {2, -0.5f},
                {0, 0},
                1.0f,
                0,
                kPi / 2,
                0.0f,
                false,
                kInf,
                kInf},
        ArcCase{"SegmentStopsBeforeTheCircle",
                {-3, 0.5f},
                {-2, 0.5f},
                {0, 0},
                1.0f,
                0,
                kPi,
                0.0f,
                false,
                kInf,
                kInf},
        ArcCase{"MissesTheCircle", {-2, 2}, {2, 2}, {0, 0}, 1.0f, 0, kPi, 0.0f, false, kInf, kInf},
        // Angles count from the start direction whichever way the arc turns.
        ArcCase{"ArcRunningClockwise",
                {-2, 0.5f},
                {2, 0.5f},
                {0, 0},
                1.0f,
                kPi,
                kPi / 2,
                0.0f,
                true,
                (2 - kRoot3Half) / 4,
                1.0f / 3.0f},
        // Out of the centre: the crossing behind the start is skipped.
        ArcCase{
            "StartsInsideTheCircle", {1, 1}, {1, 3}, {1, 0}, 2.0f, 0, kPi, 0.0f, true, 0.5f, 0.5f},
        // The first crossing within the sweep decides even though it fails the phi range and
        // the second would pass it.
        ArcCase{"FirstCrossingInTheSweepDecides",
                {2, 0.5f},
                {-2, 0.5f},
                {0, 0},
                1.0f,
                0,
                1.5f * kPi,
                -0.2f,
                false,
                (2 - kRoot3Half) / 4,
                1.0f / 9.0f},
        // Straight through the arc's middle direction, where rounding puts the dot product of
        // two equal unit vectors just above 1.
        ArcCase{"ThroughTheMiddleDirection",
                {0, 0},
                kMid8 * 2.0f,
                {0, 0},
                1.0f,
                0,
                8.0f * kDeg2Rad,
                0.0f,
                true,
                0.5f,
                0.5f}),
    test::ParamName());

TEST(MathUtilsArc, ToleranceDoesNotWidenTheSweep) {
  // A radial segment crossing the unit circle at 100 degrees, 10 degrees past a 0..90 degree
  // arc: the sweep is tested on its own, so a tolerance of 0.2 spans does not reach it.
  float lambda = 0.0f;
  float phi = 0.0f;
  const Vector2 p = MathUtils::AngularPointDeg(100.0f);
  EXPECT_FALSE(MathUtils::TestLineSegmentCircleSegment(p * 0.5f, p * 1.5f, {0, 0}, 1.0f, 0, kPi / 2,
                                                       0.2f, lambda, phi));
  // Measured along the arc, phi would be 100 / 90, about 1.11, which is within 1 + 0.2. The
  // infinity shows that the crossing was dropped before the tolerance was applied.
  EXPECT_EQ(lambda, kInf);
  // Widen the arc to 0..200 degrees: phi = 0.5 exactly.
  EXPECT_TRUE(MathUtils::TestLineSegmentCircleSegment(p * 0.5f, p * 1.5f, {0, 0}, 1.0f, 0,
                                                      200.0f * kDeg2Rad, 0.0f, lambda, phi));
  EXPECT_NEAR(phi, 0.5f, kTol);
  EXPECT_NEAR(lambda, 0.5f, kTol);
}

// A tolerance is needed because pi has no exact float, so the cosine of 90 degrees comes out tiny
// rather than 0.
TEST(MathUtilsAngles, AngularPoints) {
  EXPECT_TRUE(Near(MathUtils::AngularPointDeg(90.0f), {0, 1}, kTol));
  EXPECT_TRUE(Near(MathUtils::AngularPointDeg(180.0f), {-1, 0}, kTol));
  EXPECT_TRUE(Near(MathUtils::AngularPointRad(kPi / 3), {0.5f, kRoot3Half}, kTol));
}
