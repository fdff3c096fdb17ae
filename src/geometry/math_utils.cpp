/*
 * Finds where a line or segment crosses another line, a circle or an arc, as fractions along the
 * figures. The segment test solves for the infinite lines, then checks both fractions against
 * their ranges. The arc test measures the line against the centre, turns that measure and the
 * radius into two crossings, and picks one by its angle. Overloads taking plain points prepare the
 * measure and sweep for the others, so a ready-made measure must come from the same a, b and
 * centre.
 */
#include "geometry/math_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// a + (b - a) * t with t clamped to [0, 1].
Vector2 Interpolate(Vector2 a, Vector2 b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

/// Unsigned angle between two unit vectors, 0 to pi. The dot product is clamped because
/// rounding can push it just past +-1, where acos has no value, for directions that coincide.
float AngleBetween(Vector2 u, Vector2 v) {
  return std::acos(std::clamp(Vector2::Dot(u, v), -1.0f, 1.0f));
}

}  // namespace

float MathUtils::Epsilon() {
  // Halving the smallest normal float yields a subnormal, unless the processor flushes
  // subnormal results or operands to zero. The volatile keeps the test at run time.
  volatile float smallestNormal = std::numeric_limits<float>::min();
  volatile float half = smallestNormal * 0.5f;
  return half != 0.0f ? std::numeric_limits<float>::denorm_min()
                      : std::numeric_limits<float>::min();
}

bool MathUtils::TestLineIntersection(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2, float& la,
                                     float& lb) {
  const Vector2 dA = a2 - a1;
  const Vector2 dB = b2 - b1;
  const Vector2 w = a1 - b1;
  // Taking the cross product of w + la * dA = lb * dB with dB, then with dA, removes one unknown
  // each time. For (0,0)->(4,0) and (1,-1)->(1,1), d = 8, nA = 2 and nB = 4, so la = 0.25 and lb =
  // 0.5.
  const float d = dA.x * dB.y - dA.y * dB.x;
  const float nA = w.y * dB.x - w.x * dB.y;
  const float nB = dA.x * w.y - dA.y * w.x;
  if (std::fabs(d) < 10.0f * Epsilon()) {
    la = nA;
    lb = nB;
    return false;
  }
  la = nA / d;
  lb = nB / d;
  return true;
}

bool MathUtils::TestSegmentIntersection(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2,
                                        float epsilonPhi, float& lambda, float& phi) {
  float la = 0.0f;
  float lb = 0.0f;
  // The line test has to come first: for parallel lines la and lb are undivided numerators that
  // could fall in range by chance. Overlapping segments on one line therefore count as a miss.
  if (TestLineIntersection(a1, a2, b1, b2, la, lb) && la >= 0.0f && la <= 1.0f &&
      lb >= -epsilonPhi && lb <= 1.0f + epsilonPhi) {
    lambda = la;
    phi = lb;
    return true;
  }
  lambda = 0.0f;
  phi = 0.0f;
  return false;
}

bool MathUtils::TestSegmentIntersection(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2,
                                        float& lambda, float& phi) {
  return TestSegmentIntersection(a1, a2, b1, b2, 0.0f, lambda, phi);
}

bool MathUtils::TestLineCircleIntersection(Vector2 a, Vector2 b, Vector2 c, float r, float& lambda0,
                                           float& lambda1) {
  return TestLineCircleIntersection(MeasureLineToCentre(a, b, c), r, lambda0, lambda1);
}

MathUtils::LineToCentre MathUtils::MeasureLineToCentre(Vector2 a, Vector2 b, Vector2 c) {
  LineToCentre m;
  m.length = (b - a).Magnitude();
  // Negated so that a NaN length is caught too. An infinite h fails h < r for every radius, so the
  // circle test never divides by a zero length.
  if (!(m.length > 0.0f)) {
    m.h = kInfinity;
    return m;
  }
  const Vector2 u = (b - a) / m.length;
  m.t = Vector2::Dot(c - a, u);
  const Vector2 foot = a + u * m.t;
  m.h = (foot - c).Magnitude();
  return m;
}

bool MathUtils::TestLineCircleIntersection(const LineToCentre& m, float r, float& lambda0,
                                           float& lambda1) {
  // The strict comparison keeps the root's argument from going negative. With length 10, t = 5, h
  // = 3 and r = 5, the half chord s is 4 and the crossings are 0.1 and 0.9.
  if (m.h < r) {
    const float s = std::sqrt(r * r - m.h * m.h);
    lambda0 = (m.t - s) / m.length;
    lambda1 = (m.t + s) / m.length;
    return true;
  }
  lambda0 = kInfinity;
  lambda1 = kInfinity;
  return false;
}

MathUtils::ArcSweep MathUtils::ArcSweep::Of(float rad0, float rad1) {
  return {AngularPointRad((rad0 + rad1) * 0.5f), AngularPointRad(rad0), std::fabs(rad1 - rad0)};
}

bool MathUtils::TestLineSegmentCircleSegment(Vector2 a, Vector2 b, Vector2 c, float r, float rad0,
                                             float rad1, float epsilonPhi, float& lambda,
                                             float& phi) {
  return TestLineSegmentCircleSegment(a, b, c, MeasureLineToCentre(a, b, c), r,
                                      ArcSweep::Of(rad0, rad1), epsilonPhi, lambda, phi);
}

bool MathUtils::TestLineSegmentCircleSegment(Vector2 a, Vector2 b, Vector2 c,
                                             const LineToCentre& measure, float r,
                                             const ArcSweep& sweep, float epsilonPhi, float& lambda,
                                             float& phi) {
  float crossings[2];
  if (TestLineCircleIntersection(measure, r, crossings[0], crossings[1])) {
    for (const float candidate : crossings) {
      if (!(candidate >= 0.0f && candidate <= 1.0f)) continue;
      lambda = candidate;
      const Vector2 n = (Interpolate(a, b, candidate) - c).Normalized();
      // Measuring from the middle covers both halves of the sweep, whichever way the arc turns. On
      // an arc from 0 to 90 degrees, a crossing at 30 is 15 from the middle, within 45, and phi is
      // 30 / 90 = 0.33.
      if (AngleBetween(sweep.middle, n) <= sweep.span * 0.5f) {
        // The first crossing within the sweep decides, even when it misses the phi range.
        phi = AngleBetween(sweep.start, n) / sweep.span;
        return phi >= -epsilonPhi && phi <= 1.0f + epsilonPhi;
      }
    }
  }
  lambda = kInfinity;
  phi = kInfinity;
  return false;
}

Vector2 MathUtils::AngularPointRad(float radians) {
  return {std::cos(radians), std::sin(radians)};
}

Vector2 MathUtils::AngularPointDeg(float degrees) {
  return AngularPointRad(degrees * kDeg2Rad);
}
