// The queries of a wall's shape: positions along it, take-off directions, the nearest
// position, and the ray query of the flying ball.
//
// The full walk tests both caps and both edges of every segment, in order. The accelerated
// queries skip a cap or a segment when the ray cannot reach its bounding box grown by the
// query's extra radius and end tolerance (a tree finds the few it may reach); whatever they do
// test is tested exactly as in the full walk, and the crossings are combined as the full walk's
// order would, so both return the same record.
#include "geometry/wall_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/math_utils.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// The box of the annular sector about c between radii r0 <= r1 and the angles from a0 to a1
/// (radians, either order).
Aabb SectorBox(Vector2 c, float r0, float r1, float a0, float a1) {
  const float lo = std::min(a0, a1);
  const float hi = std::max(a0, a1);
  Aabb box;
  for (float a : {lo, hi})
    for (float r : {r0, r1}) box.Include(c + MathUtils::AngularPointRad(a) * r);
  if (hi - lo >= 2.0f * kPi) {
    box.Include(c + Vector2{r1, r1});
    box.Include(c - Vector2{r1, r1});
    return box;
  }
  // Each axis direction the sweep passes through reaches the outer radius.
  constexpr Vector2 kAxes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int k = static_cast<int>(std::ceil(lo / (kPi / 2))); static_cast<float>(k) * (kPi / 2) <= hi;
       ++k)
    box.Include(c + kAxes[((k % 4) + 4) % 4] * r1);
  return box;
}

/// The band of a segment at zero extra radius (half width hw), wall-local.
Aabb SegmentBand(const WallSegment& seg, float hw) {
  Aabb box;
  if (!seg.curved) {
    for (float x : {-hw, hw})
      for (float y : {0.0f, seg.length})
        box.Include(seg.localTransform.MultiplyPoint(Vector2{x, y}));
    return box;
  }
  // The cursor frame is a rotation by the heading and a translation, so the sector stays a
  // sector in wall-local, turned by the heading.
  const WallSegment::ArcParameters arc = seg.GetArcParameters(0.0f);
  const Vector2 xAxis = seg.localTransform.MultiplyVector(Vector2{1.0f, 0.0f});
  const float heading = std::atan2(xAxis.y, xAxis.x);
  const Vector2 c = seg.localTransform.MultiplyPoint(arc.centre);
  return SectorBox(c, std::max(0.0f, arc.radius - hw), arc.radius + hw, arc.angle0 + heading,
                   arc.angle1 + heading);
}

}  // namespace

WallShape::WallShape(WallLayout layout, float halfWidth) : mLayout(std::move(layout)) {
  const float hw = halfWidth;
  const std::vector<WallSegment>& segments = mLayout.segments;
  mItemBounds.reserve(kFirstSegmentItem + segments.size());
  // The two caps.
  const Matrix4x4 identity;
  const Matrix4x4* capFrames[] = {&identity, &mLayout.endTransform};
  for (const Matrix4x4* frame : capFrames) {
    Aabb cap;
    for (float x : {-hw, hw}) cap.Include(frame->MultiplyPoint(Vector2{x, 0.0f}));
    mItemBounds.push_back(cap.WithRoundingMargin());
  }
  mArcSweeps.reserve(segments.size());
  for (const WallSegment& seg : segments) {
    const Aabb band = SegmentBand(seg, hw);
    mItemBounds.push_back(band.WithRoundingMargin());
    // The sweep does not depend on the edge's offset.
    const WallSegment::ArcParameters arc = seg.GetArcParameters(0.0f);
    mArcSweeps.push_back(seg.curved ? MathUtils::ArcSweep::Of(arc.angle0, arc.angle1)
                                    : MathUtils::ArcSweep{});
  }
  mItemTree.Build(mItemBounds);
  const Aabb wall = mItemTree.bounds();
  mWallBounds = wall.WithRoundingMargin();
}

// ---- Positions along the wall -----------------------------------------------------------------

float WallShape::WrapPosition(float wallPosition, bool isLoop) const {
  if (!isLoop) return wallPosition;
  const float length = mLayout.totalLengthInner;
  // A loop without length has only the position 0 (the formula below would divide by zero).
  if (!(length > 0.0f)) return 0.0f;
  const float wrapped = wallPosition - std::floor(wallPosition / length) * length;
  return std::clamp(wrapped, 0.0f, length);
}

bool WallShape::InnerPoint(float wallPosition, float halfWidth, float extraRadius, bool isLoop,
                           Vector2& local) const {
  const float p = WrapPosition(wallPosition, isLoop);
  const float hw = halfWidth;
  // x of the ball's centre in a cursor frame.
  const float e = -hw - extraRadius;
  if (p < 0.0f) {
    local = {e, 0.0f};
    return isLoop;
  }
  const std::vector<WallSegment>& segments = mLayout.segments;
  for (size_t i = 0; i < segments.size(); ++i) {
    const WallSegment& seg = segments[i];
    const bool last = i + 1 == segments.size();
    if (!(seg.start <= p &&
          (p < seg.start + seg.length || (last && p <= mLayout.totalLengthInner))))
      continue;
    const float s = p - seg.start;
    Vector2 cursor;
    if (!seg.curved) {
      cursor = {e, s};
    } else {
      const float phi =
          (s / seg.length) * std::fabs(static_cast<float>(seg.curveDegree)) * kDeg2Rad;
      if (seg.curveDegree >= 0) {
        const float r = seg.curveRadius - hw - extraRadius;
        cursor = {r * std::cos(phi) - seg.curveRadius, r * std::sin(phi)};
      } else {
        const float r = seg.curveRadius + hw + extraRadius;
        cursor = {seg.curveRadius - r * std::cos(phi), r * std::sin(phi)};
      }
    }
    local = seg.localTransform.MultiplyPoint(cursor);
    return true;
  }
  // Past the end: pinned to the end of the path.
  local = mLayout.endTransform.MultiplyPoint(Vector2{e, 0.0f});
  return isLoop;
}

const WallSegment* WallShape::JumpSegment(float wallPosition, bool isLoop, float& p) const {
  p = WrapPosition(wallPosition, isLoop);
  if (p < 0.0f) return nullptr;
  for (const WallSegment& seg : mLayout.segments) {
    // Half-open for every segment: the very end of a wall has no take-off direction.
    if (seg.start <= p && p < seg.start + seg.length) return &seg;
  }
  return nullptr;
}

bool WallShape::HasJumpDirection(float wallPosition, bool isLoop) const {
  float p = 0.0f;
  return JumpSegment(wallPosition, isLoop, p) != nullptr;
}

bool WallShape::JumpDirection(float wallPosition, float jumpAngle, float jumpAngleCurve,
                              bool isLoop, Vector2& local) const {
  float p = 0.0f;
  const WallSegment* found = JumpSegment(wallPosition, isLoop, p);
  if (!found) return false;
  const WallSegment& seg = *found;
  const float s = p - seg.start;
  const float theta = seg.curved
                          ? jumpAngleCurve - (s / seg.length) * static_cast<float>(seg.curveDegree)
                          : jumpAngle;
  const Vector2 cursor{-std::cos(theta * kDeg2Rad), std::sin(theta * kDeg2Rad)};
  local = seg.localTransform.MultiplyVector(cursor);
  return true;
}

float WallShape::ClosestInnerWallPosition(Vector2 point, float halfWidth) const {
  float best = std::numeric_limits<float>::infinity();
  float result = 0.0f;
  for (const WallSegment& seg : mLayout.segments) {
    float wallPosition = 0.0f;
    Vector2 position;
    if (!seg.GetClosestPoint(point, -halfWidth, wallPosition, position)) continue;
    const float d = (position - point).SqrMagnitude();
    if (d < best) {
      best = d;
      result = wallPosition;
    }
  }
  return result;
}

// ---- Ray query --------------------------------------------------------------------------------

namespace {

using Crossing = WallShape::RayCrossings::Crossing;

/// The cap segment from (-w, 0) to (w, 0) of the frame a and b are given in: its crossing at
/// `wallPosition`, inner on the half at negative x.
void CapCrossing(Vector2 a, Vector2 b, float w, float capEpsilon, float wallPosition,
                 Crossing& out) {
  float lambda = 0.0f;
  float phi = 0.0f;
  if (MathUtils::TestSegmentIntersection(a, b, {-w, 0.0f}, {w, 0.0f}, capEpsilon, lambda, phi))
    out = {true, lambda, phi <= 0.5f, wallPosition, 0};
}

WallShape::RayHit HitOf(const Crossing& c) {
  return c.any ? WallShape::RayHit{true, c.lambda, c.inner, c.wallPosition} : WallShape::RayHit{};
}

}  // namespace

WallShape::RayHit WallShape::RayIntersection(Vector2 a, Vector2 b, float w, float epsilonPhi,
                                             float reach, bool useBoxes) const {
  if (useBoxes) {
    // The tree gives the items in its own order; Combine puts them in the full walk's.
    RayCrossings crossings;
    mItemTree.Query(a, b, reach,
                    [&](int item) { TestRayItem(item, a, b, w, epsilonPhi, crossings); });
    return Combine(crossings);
  }
  const float capEpsilon = epsilonPhi / (2.0f * w);

  // Start cap, then the end cap, which wins over the start cap whatever the lambdas.
  Crossing best;
  CapCrossing(a, b, w, capEpsilon, 0.0f, best);
  CapCrossing(mLayout.endTransformInv.MultiplyPoint(a), mLayout.endTransformInv.MultiplyPoint(b), w,
              capEpsilon, mLayout.totalLengthInner, best);

  // Segments in order, the inner edge before the outer; only a strictly nearer crossing wins.
  for (const WallSegment& seg : mLayout.segments) {
    for (const bool innerEdge : {true, false}) {
      float lambda = 0.0f;
      float phi = 0.0f;
      if (seg.GetRayIntersection(a, b, innerEdge ? -w : w, epsilonPhi, lambda, phi) &&
          (!best.any || lambda < best.lambda))
        best = {true, lambda, innerEdge, seg.start + seg.length * phi, 0};
    }
  }
  return HitOf(best);
}

void WallShape::TestRayItem(int item, Vector2 a, Vector2 b, float w, float epsilonPhi,
                            RayCrossings& c) const {
  if (item == kStartCapItem || item == kEndCapItem) {
    const float capEpsilon = epsilonPhi / (2.0f * w);
    if (item == kStartCapItem)
      CapCrossing(a, b, w, capEpsilon, 0.0f, c.startCap);
    else
      CapCrossing(mLayout.endTransformInv.MultiplyPoint(a),
                  mLayout.endTransformInv.MultiplyPoint(b), w, capEpsilon, mLayout.totalLengthInner,
                  c.endCap);
    return;
  }
  const int i = item - kFirstSegmentItem;
  const WallSegment& seg = mLayout.segments[static_cast<size_t>(i)];
  const WallSegment::InFrame ray = seg.RayInFrame(a, b);
  const MathUtils::ArcSweep& sweep = mArcSweeps[static_cast<size_t>(i)];
  for (const bool innerEdge : {true, false}) {
    float lambda = 0.0f;
    float phi = 0.0f;
    if (!seg.GetRayIntersectionInFrame(ray, innerEdge ? -w : w, epsilonPhi, sweep, lambda, phi))
      continue;
    const int order = 2 * i + (innerEdge ? 0 : 1);
    Crossing& best = c.edge;
    if (!best.any || lambda < best.lambda || (lambda == best.lambda && order < best.order))
      best = {true, lambda, innerEdge, seg.start + seg.length * phi, order};
  }
}

WallShape::RayHit WallShape::Combine(const RayCrossings& c) {
  // The end cap over the start cap whatever the lambdas; a segment edge only when strictly
  // nearer than the cap.
  const Crossing& cap = c.endCap.any ? c.endCap : c.startCap;
  return HitOf(c.edge.any && (!cap.any || c.edge.lambda < cap.lambda) ? c.edge : cap);
}
