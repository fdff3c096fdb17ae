// The result of a ray query against walls.
#pragma once

#include "platform/core/math.h"

class Wall;

/// Where a ray first crosses a wall edge. The default value is the empty record: no hit.
struct WallHit {
  /// The ray crosses at least one edge.
  bool hit = false;
  /// The crossing as a fraction of the ray: 0 at its start, 1 at its end.
  float lambda = 0.0f;
  /// World point of the crossing, with lambda clamped to [0, 1].
  Vector2 position;
  /// The wall crossed; none without a hit. Not owned.
  Wall* wall = nullptr;
  /// The crossing is on the wall's inner side: its inner edge or the inner half of a cap.
  bool innerWallHit = false;
  /// Wall position of the crossing (the point of the inner path beside it, also for outer-side
  /// hits). Can lie slightly outside [0, totalLengthInner] by the end tolerance.
  float innerWallPosition = 0.0f;
  /// innerWallPosition clamped to [0, totalLengthInner]; still a wall position, not a fraction.
  float innerWallPositionNormalized = 0.0f;

  /// newHit when closestHit has no hit or newHit is strictly nearer; otherwise closestHit, so
  /// that on equal lambdas the hit found first wins.
  static WallHit CloserHit(const WallHit& newHit, const WallHit& closestHit) {
    if (!closestHit.hit || (newHit.hit && newHit.lambda < closestHit.lambda)) return newHit;
    return closestHit;
  }
};
