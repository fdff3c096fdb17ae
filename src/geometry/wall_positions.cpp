// Where the ball sits for a wall position, which way it takes off, and the nearest position.
#include <algorithm>
#include <cmath>
#include <limits>

#include "walls/wall.h"

float Wall::WrapPosition(float wallPosition) const {
  if (!isLoop) return wallPosition;
  const float length = mTotalLengthInner;
  // A loop without length has only the position 0 (the formula below would divide by zero).
  if (!(length > 0.0f)) return 0.0f;
  const float wrapped = wallPosition - std::floor(wallPosition / length) * length;
  return std::clamp(wrapped, 0.0f, length);
}

bool Wall::GetInnerPosition(float wallPosition, float extraRadius, Vector3& position) {
  // There is no editing mode: a wall asked before its first frame builds itself.
  if (!mWallSegments) UpdateMesh();
  const float p = WrapPosition(wallPosition);
  const float hw = halfWidth * meshScale;
  // x of the ball's centre in a cursor frame.
  const float e = -hw - extraRadius;
  const Matrix4x4 toWorld = transform().localToWorldMatrix();

  if (p < 0.0f || !mWallSegments) {
    position = toWorld.MultiplyPoint(Vector3{e, 0.0f, 0.0f});
    return isLoop;
  }
  const std::vector<WallSegment>& segments = *mWallSegments;
  for (size_t i = 0; i < segments.size(); ++i) {
    const WallSegment& seg = segments[i];
    const bool last = i + 1 == segments.size();
    if (!(seg.start <= p && (p < seg.start + seg.length || (last && p <= mTotalLengthInner))))
      continue;
    const float s = p - seg.start;
    Vector2 local;
    if (!seg.curved) {
      local = {e, s};
    } else {
      const float phi =
          (s / seg.length) * std::fabs(static_cast<float>(seg.curveDegree)) * kDeg2Rad;
      if (seg.curveDegree >= 0) {
        const float r = seg.curveRadius - hw - extraRadius;
        local = {r * std::cos(phi) - seg.curveRadius, r * std::sin(phi)};
      } else {
        const float r = seg.curveRadius + hw + extraRadius;
        local = {seg.curveRadius - r * std::cos(phi), r * std::sin(phi)};
      }
    }
    const Vector2 wallLocal = seg.localTransform.MultiplyPoint(local);
    position = toWorld.MultiplyPoint(Vector3{wallLocal.x, wallLocal.y, 0.0f});
    return true;
  }
  // Past the end: pinned to the end of the path.
  const Vector2 end = mEndTransform.MultiplyPoint(Vector2{e, 0.0f});
  position = toWorld.MultiplyPoint(Vector3{end.x, end.y, 0.0f});
  return isLoop;
}

bool Wall::GetJumpDirection(float wallPosition, float jumpAngle, float jumpAngleCurve,
                            Vector2& direction) const {
  const float p = WrapPosition(wallPosition);
  direction = Vector2{};
  if (p < 0.0f || !mWallSegments) return false;
  for (const WallSegment& seg : *mWallSegments) {
    // Half-open for every segment: the very end of a wall has no take-off direction.
    if (!(seg.start <= p && p < seg.start + seg.length)) continue;
    const float s = p - seg.start;
    const float theta =
        seg.curved ? jumpAngleCurve - (s / seg.length) * static_cast<float>(seg.curveDegree)
                   : jumpAngle;
    const Vector2 local{-std::cos(theta * kDeg2Rad), std::sin(theta * kDeg2Rad)};
    const Vector2 wallLocal = seg.localTransform.MultiplyVector(local);
    const Vector3 world = transform().TransformVector(Vector3{wallLocal.x, wallLocal.y, 0.0f});
    direction = {world.x, world.y};
    return true;
  }
  return false;
}

float Wall::GetClosestInnerWallPositionToPoint(Vector2 point) const {
  const Vector3 q3 = transform().InverseTransformPoint(Vector3{point.x, point.y, 0.0f});
  const Vector2 q{q3.x, q3.y};
  float best = std::numeric_limits<float>::infinity();
  float result = 0.0f;
  if (!mWallSegments) return result;
  for (const WallSegment& seg : *mWallSegments) {
    float wallPosition = 0.0f;
    Vector2 position;
    if (!seg.GetClosestPoint(q, -halfWidth * meshScale, wallPosition, position)) continue;
    const float d = (position - q).SqrMagnitude();
    if (d < best) {
      best = d;
      result = wallPosition;
    }
  }
  return result;
}
