// What walls ask of the game above them. The walls folder sits below gameplay, so gameplay
// registers the answers: the ball its height (for the reveal), the active level its walls (for
// the ray query over every wall in play). See Wall::SetRevealTarget and Wall::SetWallsInPlay.
#pragma once

#include "geometry/wall_hit.h"
#include "platform/core/math.h"

/// The ball as the reveal sees it.
class RevealTarget {
 public:
  /// World y of the ball's centre; false when there is none to watch.
  virtual bool RevealHeight(float& y) const = 0;

 protected:
  ~RevealTarget() = default;
};

/// The walls the flying ball can hit now.
class WallsInPlay {
 public:
  /// The nearest crossing over every wall in play (see Wall::GetRayIntersection).
  virtual WallHit GetRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                     float epsilonPhi) const = 0;

 protected:
  ~WallsInPlay() = default;
};
