// The ray query of the flying ball against walls: per wall, per level and on the active level.
//
// The full walk tests both caps and both edges of every segment, in order. The accelerated
// queries skip a cap or a segment when the ray cannot reach its bounding box grown by the
// query's extra radius and end tolerance (a tree finds the few it may reach); whatever they do
// test is tested exactly as in the full walk, and the crossings are combined as the full walk's
// order would, so both return the same record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "gameplay/level.h"
#include "gameplay/level_ray_index.h"
#include "geometry/math_utils.h"
#include "walls/wall.h"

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

// memcmp rather than std::bit_cast, which the web build's C++ library lacks.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(Vector3 a, Vector3 b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

}  // namespace

bool Wall::PlacementUnchanged() const {
  if (mPlacementDepth == 0) return false;
  const Transform* t = &transform();
  for (int i = 0; i < mPlacementDepth; ++i, t = t->parent()) {
    const PlacementKey& key = mPlacement[static_cast<size_t>(i)];
    if (t != key.transform || !SameBits(t->localPosition(), key.position) ||
        !SameBits(t->localRotation(), key.rotation) || !SameBits(t->localScale(), key.scale))
      return false;
  }
  return t == nullptr;
}

void Wall::RecordPlacement() {
  mPlacementDepth = 0;
  int depth = 0;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (depth == kMaxPlacementDepth) return;
    mPlacement[static_cast<size_t>(depth++)] = {t, t->localPosition(), t->localRotation(),
                                                t->localScale()};
  }
  mPlacementDepth = depth;
}

void Wall::ComputeBounds() {
  ++mLayoutVersion;
  mCacheValid = false;
  const float hw = halfWidth * meshScale;
  mItemBoxes.clear();
  mItemBoxes.reserve(kFirstSegmentItem + mWallSegments->size());
  const Matrix4x4 identity;
  const Matrix4x4* capFrames[] = {&identity, &mEndTransform};
  for (const Matrix4x4* frame : capFrames) {
    Aabb cap;
    for (float x : {-hw, hw}) cap.Include(frame->MultiplyPoint(Vector2{x, 0.0f}));
    mItemBoxes.push_back(cap.WithRoundingMargin());
  }
  mArcSweeps.clear();
  mArcSweeps.reserve(mWallSegments->size());
  for (const WallSegment& seg : *mWallSegments) {
    const Aabb band = SegmentBand(seg, hw);
    mItemBoxes.push_back(band.WithRoundingMargin());
    // The sweep does not depend on the edge's offset.
    const WallSegment::ArcParameters arc = seg.GetArcParameters(0.0f);
    mArcSweeps.push_back(seg.curved ? MathUtils::ArcSweep::Of(arc.angle0, arc.angle1)
                                    : MathUtils::ArcSweep{});
  }
  mLocalTree.Build(mItemBoxes);
  const Aabb wall = mLocalTree.bounds();
  mWallBounds = wall.WithRoundingMargin();
}

void Wall::UpdateWorldCache(const Matrix4x4& localToWorld) {
  mCachedLocalToWorld = localToWorld;
  mCachedWorldToLocal = localToWorld.Inverse();
  const float a = localToWorld.At(0, 0), b = localToWorld.At(0, 1);
  const float c = localToWorld.At(1, 0), d = localToWorld.At(1, 1);
  mWorldStretch = std::sqrt(a * a + b * b + c * c + d * d);
  mWorldBounds = mWallBounds.Mapped(localToWorld);
  mCacheValid = true;
}

bool Wall::RefreshWorldCache() {
  if (mCacheValid && PlacementUnchanged()) return false;
  const Matrix4x4 toWorld = transform().localToWorldMatrix();
  const bool changed = !mCacheValid || !(toWorld == mCachedLocalToWorld);
  if (changed) UpdateWorldCache(toWorld);
  RecordPlacement();
  return changed;
}

namespace {

using Crossing = Wall::RayCrossings::Crossing;

/// The cap segment from (-w, 0) to (w, 0) of the frame a and b are given in: its crossing at
/// `wallPosition`, inner on the half at negative x.
void CapCrossing(Vector2 a, Vector2 b, float w, float capEpsilon, float wallPosition,
                 Crossing& out) {
  float lambda = 0.0f;
  float phi = 0.0f;
  if (MathUtils::TestSegmentIntersection(a, b, {-w, 0.0f}, {w, 0.0f}, capEpsilon, lambda, phi))
    out = {true, lambda, phi <= 0.5f, wallPosition, 0};
}

bool Finite(Vector2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

void Wall::TestRayItem(int item, Vector2 a, Vector2 b, float extraRadius, float epsilonPhi,
                       RayCrossings& c) const {
  const float w = halfWidth * meshScale + extraRadius;
  if (item == kStartCapItem || item == kEndCapItem) {
    const float capEpsilon = epsilonPhi / (2.0f * w);
    if (item == kStartCapItem)
      CapCrossing(a, b, w, capEpsilon, 0.0f, c.startCap);
    else
      CapCrossing(mEndTransformInv.MultiplyPoint(a), mEndTransformInv.MultiplyPoint(b), w,
                  capEpsilon, mTotalLengthInner, c.endCap);
    return;
  }
  const int i = item - kFirstSegmentItem;
  const WallSegment& seg = (*mWallSegments)[static_cast<size_t>(i)];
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

WallHit Wall::FinishRayQuery(Vector2 from, Vector2 to, const RayCrossings& c) {
  // The end cap over the start cap whatever the lambdas; a segment edge only when strictly
  // nearer than the cap.
  const Crossing& cap = c.endCap.any ? c.endCap : c.startCap;
  return HitOf(from, to, c.edge.any && (!cap.any || c.edge.lambda < cap.lambda) ? c.edge : cap);
}

WallHit Wall::HitOf(Vector2 from, Vector2 to, const RayCrossings::Crossing& best) {
  if (!best.any) return {};
  WallHit hit;
  hit.hit = true;
  hit.lambda = best.lambda;
  hit.position = from + (to - from) * std::clamp(best.lambda, 0.0f, 1.0f);
  hit.wall = this;
  hit.innerWallHit = best.inner;
  hit.innerWallPosition = best.wallPosition;
  hit.innerWallPositionNormalized = std::clamp(best.wallPosition, 0.0f, mTotalLengthInner);
  return hit;
}

WallHit Wall::GetRayIntersection(Vector2 from, Vector2 to, float extraRadius, float epsilonPhi) {
  if (!mWallSegments) return {};
  if (!Finite(from) || !Finite(to))
    return GetRayIntersectionFullWalk(from, to, extraRadius, epsilonPhi);
  RefreshWorldCache();
  const float reach = std::fabs(extraRadius) + std::fabs(epsilonPhi);
  if (!SegmentMayTouch(from, to, mWorldBounds.Grown(reach * mWorldStretch))) return {};
  const Vector2 a = mCachedWorldToLocal.MultiplyPoint(from);
  const Vector2 b = mCachedWorldToLocal.MultiplyPoint(to);
  RayCrossings crossings;
  mLocalTree.Query(a, b, reach,
                   [&](int item) { TestRayItem(item, a, b, extraRadius, epsilonPhi, crossings); });
  return FinishRayQuery(from, to, crossings);
}

WallHit Wall::GetRayIntersectionFullWalk(Vector2 from, Vector2 to, float extraRadius,
                                         float epsilonPhi) {
  if (!mWallSegments) return {};
  const Matrix4x4 toLocal = transform().localToWorldMatrix().Inverse();
  const Vector2 a = toLocal.MultiplyPoint(from);
  const Vector2 b = toLocal.MultiplyPoint(to);
  const float w = halfWidth * meshScale + extraRadius;
  const float capEpsilon = epsilonPhi / (2.0f * w);

  // Start cap, then the end cap, which wins over the start cap whatever the lambdas.
  RayCrossings c;
  CapCrossing(a, b, w, capEpsilon, 0.0f, c.startCap);
  CapCrossing(mEndTransformInv.MultiplyPoint(a), mEndTransformInv.MultiplyPoint(b), w, capEpsilon,
              mTotalLengthInner, c.endCap);
  Crossing best = c.endCap.any ? c.endCap : c.startCap;

  // Segments in order, the inner edge before the outer; only a strictly nearer crossing wins.
  for (const WallSegment& seg : *mWallSegments) {
    for (const bool innerEdge : {true, false}) {
      float lambda = 0.0f;
      float phi = 0.0f;
      if (seg.GetRayIntersection(a, b, innerEdge ? -w : w, epsilonPhi, lambda, phi) &&
          (!best.any || lambda < best.lambda))
        best = {true, lambda, innerEdge, seg.start + seg.length * phi, 0};
    }
  }
  return HitOf(from, to, best);
}

WallHit Wall::GetClosestGlobalRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                              float epsilonPhi) {
  const Level* level = Level::Active();
  return level ? level->GetRayIntersection(from, to, extraRadius, epsilonPhi) : WallHit{};
}

WallHit Level::GetRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                  float epsilonPhi) const {
  if (!mWalls) return {};
  if (!Finite(from) || !Finite(to))
    return GetRayIntersectionFullWalk(from, to, extraRadius, epsilonPhi);
  return mRayIndex->Query(*mWalls, from, to, extraRadius, epsilonPhi);
}

WallHit Level::GetRayIntersectionFullWalk(Vector2 from, Vector2 to, float extraRadius,
                                          float epsilonPhi) const {
  WallHit closest;
  if (!mWalls) return closest;
  for (Wall* wall : *mWalls)
    closest = WallHit::CloserHit(
        wall->GetRayIntersectionFullWalk(from, to, extraRadius, epsilonPhi), closest);
  return closest;
}
