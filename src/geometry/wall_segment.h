// One laid-out piece of a wall, in wall-local geometry.
#pragma once

#include "geometry/math_utils.h"
#include "platform/core/math.h"

/// A piece of a wall as the layout placed it. All lengths are wall-local units (mesh units
/// times the wall's mesh scale).
///
/// In the segment's cursor frame the piece starts at the origin heading along +y, with the
/// inner side at negative x. With w the wall's half width in wall-local units:
/// - straight: the centre line runs from (0, 0) to (0, length); the edges are x = -w and x = +w;
/// - arc turning left (curveDegree >= 0): centre (-curveRadius, 0), points at angle t and
///   distance rho are centre + rho * (cos t, sin t); inner edge rho = curveRadius - w;
/// - arc turning right (curveDegree < 0): centre (+curveRadius, 0), points are
///   centre + rho * (-cos t, sin t); inner edge rho = curveRadius + w.
struct WallSegment {
  /// Start of the piece's centre line, wall-local.
  Vector2 origin;
  /// Cursor frame to wall-local: translation to origin times rotation by the heading. Rigid.
  Matrix4x4 localTransform;
  Matrix4x4 localTransformInv;
  /// Wall position (distance along the inner path) at which the piece begins.
  float start = 0.0f;
  /// Length of the piece along the inner path, which runs 8 mesh units beyond the inner edge.
  /// On a left arc this is shorter than the centre line, on a right arc longer; on a tight
  /// left arc it can be zero or negative.
  float length = 0.0f;
  bool curved = false;
  /// Centre-line radius of an arc; 0 for a straight.
  float curveRadius = 0.0f;
  /// Signed turn of an arc in whole degrees, positive towards the inner side; 0 for a straight.
  int curveDegree = 0;

  /// The point of the edge at signed offset `radius` from the centre line (negative: inner
  /// side) nearest to `pos`, both wall-local, and its wall position. Straights clamp to the
  /// piece; arcs beyond their sweep answer with the nearer end. False for an arc whose offset
  /// radius is not positive or when `pos` lies on the arc's centre.
  bool GetClosestPoint(Vector2 pos, float radius, float& wallPosition, Vector2& position) const;

  /// The crossing of the ray from -> to (wall-local, both ends inclusive) with the edge at
  /// signed offset `radius`, lengthened at both ends by the distance epsilonPhi. lambda is the
  /// fraction along the ray, phi the fraction along the edge from the piece's start.
  bool GetRayIntersection(Vector2 from, Vector2 to, float radius, float epsilonPhi, float& lambda,
                          float& phi) const;
  /// The same with the ray already in the cursor frame and, for an arc, its sweep
  /// (ArcSweep::Of its angles) and the ray's measure from the arc's centre, for testing both
  /// edges of a piece at once.
  struct InFrame {
    Vector2 p;
    Vector2 q;
    MathUtils::LineToCentre measure;  // arcs only
  };
  InFrame RayInFrame(Vector2 from, Vector2 to) const;
  bool GetRayIntersectionInFrame(const InFrame& ray, float radius, float epsilonPhi,
                                 const MathUtils::ArcSweep& sweep, float& lambda, float& phi) const;

  /// For an arc and a signed edge offset: the circle centre in the cursor frame, the offset
  /// radius and the start and end angles (radians, counter-clockwise from +x).
  struct ArcParameters {
    Vector2 centre;
    float radius;
    float angle0;
    float angle1;
  };
  ArcParameters GetArcParameters(float offset) const;
};
