// The per-segment queries behind the wall's position and ray queries.
#include "geometry/wall_segment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/math_utils.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// Unsigned angle between two unit vectors, 0 to pi; the dot product is clamped because
/// rounding can push it just past +-1 for directions that coincide.
float AngleBetween(Vector2 a, Vector2 b) {
  return std::acos(std::clamp(Vector2::Dot(a, b), -1.0f, 1.0f));
}

}  // namespace

// The offset is the x at which the edge starts in the segment's frame, so it adds to the radius
// when the centre lies at negative x and subtracts when it lies at positive x. With curveRadius 5
// and offset -1, a 90 degree curve gives centre (-5, 0), radius 4 and angles 0 to pi/2; -90 gives
// centre (5, 0), radius 6 and angles pi to pi/2. Both arcs start at (-1, 0).
WallSegment::ArcParameters WallSegment::GetArcParameters(float offset) const {
  const float turn = static_cast<float>(curveDegree) * kDeg2Rad;
  if (curveDegree >= 0) return {{-curveRadius, 0.0f}, curveRadius + offset, 0.0f, turn};
  return {{curveRadius, 0.0f}, curveRadius - offset, kPi, kPi + turn};
}

bool WallSegment::GetClosestPoint(Vector2 pos, float radius, float& wallPosition,
                                  Vector2& position) const {
  const Vector2 q = localTransformInv.MultiplyPoint(pos);
  if (!curved) {
    const float t = std::clamp(q.y / length, 0.0f, 1.0f);
    wallPosition = start + t * length;
    position = localTransform.MultiplyPoint(Vector2{radius, t * length});
    return true;
  }

  const ArcParameters arc = GetArcParameters(radius);
  float lambda0 = 0.0f;
  float lambda1 = 0.0f;
  // The line runs from q through the centre itself, so its distance h is about zero and the test
  // serves as a guard: it fails when q is the centre, which has no direction to normalize, or when
  // the offset radius is not positive. The two fractions are not used.
  if (!MathUtils::TestLineCircleIntersection(q, arc.centre, arc.centre, arc.radius, lambda0,
                                             lambda1)) {
    wallPosition = 0.0f;
    position = Vector2{};
    return false;
  }
  const Vector2 n = (q - arc.centre).Normalized();
  const float mid = (arc.angle0 + arc.angle1) * 0.5f;
  const float span = std::fabs(arc.angle1 - arc.angle0);
  const Vector2 m = MathUtils::AngularPointRad(mid);
  const Vector2 s = MathUtils::AngularPointRad(arc.angle0);
  if (AngleBetween(n, m) <= span / 2) {
    position = localTransform.MultiplyPoint(arc.centre + n * arc.radius);
    // The share of the sweep covered from the start angle is applied to the path length: with
    // start 10, length 8 and a point halfway round the sweep, the result is 14.
    wallPosition = start + AngleBetween(s, n) / span * length;
    return true;
  }
  // Beyond the sweep: the nearer end of the offset arc; a tie goes to the end.
  const Vector2 e0 = arc.centre + MathUtils::AngularPointRad(arc.angle0) * arc.radius;
  const Vector2 e1 = arc.centre + MathUtils::AngularPointRad(arc.angle1) * arc.radius;
  if ((e0 - q).Magnitude() < (e1 - q).Magnitude()) {
    wallPosition = start;
    position = localTransform.MultiplyPoint(e0);
  } else {
    wallPosition = start + length;
    position = localTransform.MultiplyPoint(e1);
  }
  return true;
}

// Rotation and translation keep fractions along the ray unchanged, so a lambda found in this frame
// holds for the original ray as well. One result serves both edges of the segment.
WallSegment::InFrame WallSegment::RayInFrame(Vector2 from, Vector2 to) const {
  InFrame ray{localTransformInv.MultiplyPoint(from), localTransformInv.MultiplyPoint(to), {}};
  // The arc's centre does not depend on the edge's offset.
  if (curved)
    ray.measure = MathUtils::MeasureLineToCentre(ray.p, ray.q, GetArcParameters(0.0f).centre);
  return ray;
}

// Prepares the frame and sweep on each call, then shares the final test with callers that keep
// them ready.
bool WallSegment::GetRayIntersection(Vector2 from, Vector2 to, float radius, float epsilonPhi,
                                     float& lambda, float& phi) const {
  const ArcParameters arc = curved ? GetArcParameters(radius) : ArcParameters{};
  const MathUtils::ArcSweep sweep =
      curved ? MathUtils::ArcSweep::Of(arc.angle0, arc.angle1) : MathUtils::ArcSweep{};
  return GetRayIntersectionInFrame(RayInFrame(from, to), radius, epsilonPhi, sweep, lambda, phi);
}

bool WallSegment::GetRayIntersectionInFrame(const InFrame& ray, float radius, float epsilonPhi,
                                            const MathUtils::ArcSweep& sweep, float& lambda,
                                            float& phi) const {
  // Here radius is the signed x offset of the edge. The tolerance arrives as a distance and is
  // divided by the edge's length because phi is a fraction: 0.1 on a length of 2 becomes 0.05.
  if (!curved)
    return MathUtils::TestSegmentIntersection(ray.p, ray.q, {radius, 0.0f}, {radius, length},
                                              epsilonPhi / length, lambda, phi);
  const ArcParameters arc = GetArcParameters(radius);
  // Uses the offset arc's own length, which differs between the inner and outer edges.
  const float arcLength = arc.radius * std::fabs(static_cast<float>(curveDegree)) * kDeg2Rad;
  return MathUtils::TestLineSegmentCircleSegment(ray.p, ray.q, arc.centre, ray.measure, arc.radius,
                                                 sweep, epsilonPhi / arcLength, lambda, phi);
}
