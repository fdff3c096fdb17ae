// The Wall component's queries: world points into the wall's frame, the shape's answer, and
// back. The world bounding box of the shape is cached while the wall's placement is unchanged.
#include <algorithm>
#include <cmath>

#include "walls/wall.h"

// ---- Positions along the wall -----------------------------------------------------------------

float Wall::WrapPosition(float wallPosition) const {
  if (!isLoop) return wallPosition;
  return mShape ? mShape->WrapPosition(wallPosition, isLoop) : 0.0f;
}

bool Wall::GetInnerPosition(float wallPosition, float extraRadius, Vector3& position) {
  // There is no editing mode: a wall asked before its first frame builds itself.
  if (!mShape) UpdateMesh();
  const float hw = halfWidth * meshScale;
  Vector2 local{-hw - extraRadius, 0.0f};
  const bool onPath =
      mShape ? mShape->InnerPoint(wallPosition, hw, extraRadius, isLoop, local) : isLoop;
  position = transform().localToWorldMatrix().MultiplyPoint(Vector3{local.x, local.y, 0.0f});
  return onPath;
}

bool Wall::GetJumpDirection(float wallPosition, float jumpAngle, float jumpAngleCurve,
                            Vector2& direction) const {
  direction = Vector2{};
  Vector2 local;
  if (!mShape || !mShape->JumpDirection(wallPosition, jumpAngle, jumpAngleCurve, isLoop, local))
    return false;
  const Vector3 world = transform().TransformVector(Vector3{local.x, local.y, 0.0f});
  direction = {world.x, world.y};
  return true;
}

float Wall::GetClosestInnerWallPositionToPoint(Vector2 point) const {
  if (!mShape) return 0.0f;
  const Vector3 q = transform().InverseTransformPoint(Vector3{point.x, point.y, 0.0f});
  return mShape->ClosestInnerWallPosition({q.x, q.y}, halfWidth * meshScale);
}

// ---- Ray queries ------------------------------------------------------------------------------

void Wall::UpdateWorldCache(const Matrix4x4& localToWorld) {
  mCachedLocalToWorld = localToWorld;
  mCachedWorldToLocal = localToWorld.Inverse();
  const float a = localToWorld.At(0, 0), b = localToWorld.At(0, 1);
  const float c = localToWorld.At(1, 0), d = localToWorld.At(1, 1);
  mWorldStretch = std::sqrt(a * a + b * b + c * c + d * d);
  mWorldBounds = mShape->bounds().Mapped(localToWorld);
  mCacheValid = true;
}

bool Wall::RefreshWorldCache() {
  const Transform& t = transform();
  if (!mShape || (mCacheValid && t.worldVersion() == mCachedVersion)) return false;
  const Matrix4x4& toWorld = t.worldMatrix();
  const bool changed = !mCacheValid || !(toWorld == mCachedLocalToWorld);
  if (changed) UpdateWorldCache(toWorld);
  mCachedVersion = t.worldVersion();
  return changed;
}

void Wall::OnWorldPlacementChanged(Transform& /*transform*/) {
  if (mShape) ++msPlacementEpoch;
  // A waiting wall keyed by its old height is polled again, and keyed again when it waits.
  if (mWaiting) {
    StopWaiting();
    ResumeUpdates();
  }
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
  if (!mShape) return {};
  // Boxes cannot vouch for a ray that is not finite: test everything.
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
      !std::isfinite(to.y))
    useBoxes = false;
  // How far any tested edge can lie outside the zero-radius bands, wall-local units.
  const float reach = std::fabs(extraRadius) + std::fabs(epsilonPhi);

  // The ray into the wall's frame; with boxes, a ray that cannot reach the wall stops here.
  Matrix4x4 toLocal;
  if (useBoxes) {
    RefreshWorldCache();
    if (!SegmentMayTouch(from, to, mWorldBounds.Grown(reach * mWorldStretch))) return {};
    toLocal = mCachedWorldToLocal;
  } else {
    toLocal = transform().localToWorldMatrix().Inverse();
  }
  const Vector2 a = toLocal.MultiplyPoint(from);
  const Vector2 b = toLocal.MultiplyPoint(to);
  const float w = halfWidth * meshScale + extraRadius;
  return ToWallHit(from, to, mShape->RayIntersection(a, b, w, epsilonPhi, reach, useBoxes));
}

WallHit Wall::ToWallHit(Vector2 from, Vector2 to, const WallShape::RayHit& shapeHit) {
  if (!shapeHit.hit) return {};
  WallHit hit;
  hit.hit = true;
  hit.lambda = shapeHit.lambda;
  hit.position = from + (to - from) * std::clamp(shapeHit.lambda, 0.0f, 1.0f);
  hit.wall = this;
  hit.innerWallHit = shapeHit.inner;
  hit.innerWallPosition = shapeHit.wallPosition;
  hit.innerWallPositionNormalized =
      std::clamp(shapeHit.wallPosition, 0.0f, mShape->totalLengthInner());
  return hit;
}

WallHit Wall::GetClosestGlobalRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                              float epsilonPhi) {
  return msWallsInPlay ? msWallsInPlay->GetRayIntersection(from, to, extraRadius, epsilonPhi)
                       : WallHit{};
}
