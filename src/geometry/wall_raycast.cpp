// The ray query of the flying ball against walls: per wall, per level and on the active level.
//
// The full walk tests both caps and both edges of every segment. The accelerated query skips a
// wall, or a segment, when the ray cannot reach its bounding box grown by the query's extra
// radius and end tolerance; everything it does test is tested exactly as in the full walk and
// in the same order, so both return the same record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "gameplay/level.h"
#include "geometry/math_utils.h"
#include "walls/wall.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// Rounding margin for a box, relative to its coordinates. Far above float rounding of the
/// transforms and intersection tests, far below any wall's size.
float Margin(const Aabb& box) {
  return 1e-4f * (1.0f + box.MaxAbs());
}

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
  mSegmentBounds.clear();
  mCacheValid = false;
  const float hw = halfWidth * meshScale;
  Aabb wall;
  // The two caps.
  for (float x : {-hw, hw}) {
    wall.Include(Vector2{x, 0.0f});
    wall.Include(mEndTransform.MultiplyPoint(Vector2{x, 0.0f}));
  }
  mSegmentBounds.reserve(mWallSegments->size());
  for (const WallSegment& seg : *mWallSegments) {
    const Aabb band = SegmentBand(seg, hw);
    mSegmentBounds.push_back(band.Grown(Margin(band)));
    wall.Include(mSegmentBounds.back());
  }
  mWallBounds = wall.Grown(Margin(wall));
}

void Wall::UpdateWorldCache(const Matrix4x4& localToWorld) {
  mCachedLocalToWorld = localToWorld;
  mCachedWorldToLocal = localToWorld.Inverse();
  const float a = localToWorld.At(0, 0), b = localToWorld.At(0, 1);
  const float c = localToWorld.At(1, 0), d = localToWorld.At(1, 1);
  mWorldStretch = std::sqrt(a * a + b * b + c * c + d * d);
  Aabb world;
  for (float x : {mWallBounds.min.x, mWallBounds.max.x})
    for (float y : {mWallBounds.min.y, mWallBounds.max.y})
      world.Include(localToWorld.MultiplyPoint(Vector2{x, y}));
  mWorldBounds = world.Grown(Margin(world));
  mCacheValid = true;
}

WallHit Wall::GetRayIntersection(Vector2 from, Vector2 to, float extraRadius, float epsilonPhi) {
  return RayQuery(from, to, extraRadius, epsilonPhi, /*useBoxes=*/true);
}

WallHit Wall::GetRayIntersectionFullWalk(Vector2 from, Vector2 to, float extraRadius,
                                         float epsilonPhi) {
  return RayQuery(from, to, extraRadius, epsilonPhi, /*useBoxes=*/false);
}

WallHit Wall::RayQuery(Vector2 from, Vector2 to, float extraRadius, float epsilonPhi,
                       bool useBoxes) {
  if (!mWallSegments) return {};
  // How far any tested edge can lie outside the zero-radius bands, wall-local units.
  const float reach = std::fabs(extraRadius) + std::fabs(epsilonPhi);

  Matrix4x4 toLocal;
  if (useBoxes) {
    if (!mCacheValid || !PlacementUnchanged()) {
      const Matrix4x4 toWorld = transform().localToWorldMatrix();
      if (!mCacheValid || !(toWorld == mCachedLocalToWorld)) UpdateWorldCache(toWorld);
      RecordPlacement();
    }
    if (!SegmentMayTouch(from, to, mWorldBounds.Grown(reach * mWorldStretch))) return {};
    toLocal = mCachedWorldToLocal;
  } else {
    toLocal = transform().localToWorldMatrix().Inverse();
  }
  const Vector2 a = toLocal.MultiplyPoint(from);
  const Vector2 b = toLocal.MultiplyPoint(to);
  if (useBoxes && !SegmentMayTouch(a, b, mWallBounds.Grown(reach))) return {};

  const float w = halfWidth * meshScale + extraRadius;
  const float capEpsilon = epsilonPhi / (2.0f * w);
  bool any = false;
  float bestLambda = 0.0f;
  bool inner = false;
  float wallPosition = 0.0f;
  float lambda = 0.0f;
  float phi = 0.0f;

  // Start cap, then the end cap, which wins over the start cap whatever the lambdas.
  if (MathUtils::TestSegmentIntersection(a, b, {-w, 0.0f}, {w, 0.0f}, capEpsilon, lambda, phi)) {
    any = true;
    bestLambda = lambda;
    inner = phi <= 0.5f;
    wallPosition = 0.0f;
  }
  const Vector2 ea = mEndTransformInv.MultiplyPoint(a);
  const Vector2 eb = mEndTransformInv.MultiplyPoint(b);
  if (MathUtils::TestSegmentIntersection(ea, eb, {-w, 0.0f}, {w, 0.0f}, capEpsilon, lambda, phi)) {
    any = true;
    bestLambda = lambda;
    inner = phi <= 0.5f;
    wallPosition = mTotalLengthInner;
  }

  // Segments in order, the inner edge before the outer; only a strictly nearer crossing wins.
  const std::vector<WallSegment>& segments = *mWallSegments;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (useBoxes && !SegmentMayTouch(a, b, mSegmentBounds[i].Grown(reach))) continue;
    const WallSegment& seg = segments[i];
    for (const bool innerEdge : {true, false}) {
      if (seg.GetRayIntersection(a, b, innerEdge ? -w : w, epsilonPhi, lambda, phi) &&
          (!any || lambda < bestLambda)) {
        any = true;
        bestLambda = lambda;
        inner = innerEdge;
        wallPosition = seg.start + seg.length * phi;
      }
    }
  }

  if (!any) return {};
  WallHit hit;
  hit.hit = true;
  hit.lambda = bestLambda;
  hit.position = from + (to - from) * std::clamp(bestLambda, 0.0f, 1.0f);
  hit.wall = this;
  hit.innerWallHit = inner;
  hit.innerWallPosition = wallPosition;
  hit.innerWallPositionNormalized = std::clamp(wallPosition, 0.0f, mTotalLengthInner);
  return hit;
}

WallHit Wall::GetClosestGlobalRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                              float epsilonPhi) {
  const Level* level = Level::Active();
  return level ? level->GetRayIntersection(from, to, extraRadius, epsilonPhi) : WallHit{};
}

WallHit Level::GetRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                  float epsilonPhi) const {
  WallHit closest;
  if (!mWalls) return closest;
  for (Wall* wall : *mWalls)
    closest =
        WallHit::CloserHit(wall->GetRayIntersection(from, to, extraRadius, epsilonPhi), closest);
  return closest;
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
