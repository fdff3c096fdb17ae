// 2D intersection tests behind the wall queries and the ball's ray casts.
#pragma once

#include "platform/core/math.h"

/// Intersection tests in single precision. None allocates or keeps state; each returns whether
/// it found a crossing and writes its parameters to the output arguments, also on a miss.
///
/// Parameters: lambda (la, lambda0, lambda1) is a position along the first segment or line as
/// a fraction of its vector, 0 at its first point and 1 at its second; phi (lb) is the position
/// along the second figure, a fraction of the second segment's vector or, for an arc, of its
/// angular span from its start angle.
class MathUtils {
 public:
  MathUtils() = delete;

  /// The smallest positive float the processor keeps apart from zero: the smallest subnormal,
  /// or the smallest normal float while subnormals are flushed to zero.
  static float Epsilon();

  /// The infinite lines a1->a2 and b1->b2; the crossing is a1 + la * (a2 - a1) =
  /// b1 + lb * (b2 - b1). Lines whose direction cross product is below 10 * Epsilon() in
  /// magnitude count as parallel: false, with la and lb the undivided numerators. The threshold
  /// only catches a vanishing cross product; nearly parallel lines still cross.
  static bool TestLineIntersection(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2, float& la,
                                   float& lb);

  /// The segments a1->a2 and b1->b2. The first segment's ends are exact and inclusive; the
  /// second is lengthened at both ends by epsilonPhi, a fraction of its own length. On a miss
  /// lambda and phi are 0.
  static bool TestSegmentIntersection(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2,
                                      float epsilonPhi, float& lambda, float& phi);
  static bool TestSegmentIntersection(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2, float& lambda,
                                      float& phi);

  /// The infinite line through a and b against the circle about c of radius r. On a crossing
  /// lambda0 <= lambda1 are the two crossings as fractions of b - a, possibly outside [0, 1].
  /// A line that misses or only touches the circle, or a == b, gives false with both +inf.
  static bool TestLineCircleIntersection(Vector2 a, Vector2 b, Vector2 c, float r, float& lambda0,
                                         float& lambda1);
  /// What that test works out of the line and the centre before it looks at the radius: the
  /// length of b - a, the distance t along the line from a to the foot of the perpendicular
  /// from c, and that perpendicular's length h (+inf for a == b). For testing circles of one
  /// centre and several radii.
  struct LineToCentre {
    float length = 0.0f;
    float t = 0.0f;
    float h = 0.0f;
  };
  static LineToCentre MeasureLineToCentre(Vector2 a, Vector2 b, Vector2 c);
  static bool TestLineCircleIntersection(const LineToCentre& m, float r, float& lambda0,
                                         float& lambda1);

  /// The segment a->b against the arc of the circle (c, r) from angle rad0 to rad1 (radians,
  /// counter-clockwise from +x; rad1 may be below rad0). The first crossing on the segment that
  /// lies within the arc's sweep decides: phi is its unsigned angle from the start direction
  /// over the span, and the result is whether phi lies in [-epsilonPhi, 1 + epsilonPhi]. With
  /// no such crossing, false with lambda and phi +inf.
  static bool TestLineSegmentCircleSegment(Vector2 a, Vector2 b, Vector2 c, float r, float rad0,
                                           float rad1, float epsilonPhi, float& lambda, float& phi);
  /// The sweep of an arc from angle rad0 to rad1 as the arc test uses it: the direction of its
  /// middle, the direction of its start and its unsigned span (radians).
  struct ArcSweep {
    Vector2 middle;
    Vector2 start;
    float span = 0.0f;
    static ArcSweep Of(float rad0, float rad1);
  };
  /// The same test with the sweep and the line's measure from c worked out beforehand, for
  /// many tests of one arc's circles.
  static bool TestLineSegmentCircleSegment(Vector2 a, Vector2 b, Vector2 c,
                                           const LineToCentre& measure, float r,
                                           const ArcSweep& sweep, float epsilonPhi, float& lambda,
                                           float& phi);

  /// (cos radians, sin radians).
  static Vector2 AngularPointRad(float radians);
  static Vector2 AngularPointDeg(float degrees);
};
