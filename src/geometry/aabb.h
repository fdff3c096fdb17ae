// Axis-aligned boxes for skipping geometry a ray cannot reach.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/math.h"

struct Aabb {
  Vector2 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  Vector2 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

  void Include(Vector2 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  void Include(const Aabb& b) {
    Include(b.min);
    Include(b.max);
  }
  Aabb Grown(float d) const { return {{min.x - d, min.y - d}, {max.x + d, max.y + d}}; }
  /// The largest coordinate magnitude, to size rounding margins.
  float MaxAbs() const {
    return std::max({std::fabs(min.x), std::fabs(min.y), std::fabs(max.x), std::fabs(max.y)});
  }
  /// Grown by a margin for rounding, relative to the coordinates: far above the float rounding
  /// of transforms and intersection tests, far below the size of anything the game boxes.
  Aabb WithRoundingMargin() const { return Grown(1e-4f * (1.0f + MaxAbs())); }
  /// The box of the corners mapped by an affine matrix (x and y), with a rounding margin.
  Aabb Mapped(const Matrix4x4& m) const {
    Aabb out;
    for (float x : {min.x, max.x})
      for (float y : {min.y, max.y}) out.Include(m.MultiplyPoint(Vector2{x, y}));
    return out.WithRoundingMargin();
  }
};

/// A segment a -> b grown by `grow` on every side (a stadium), set up once for testing many
/// boxes. MayTouch never rejects a box the grown segment touches: the segment's own box must
/// overlap it, and it must not lie wholly on one side of the segment's line. The side test
/// leaves a relative slack far above the rounding of its dot products, so it may accept a few
/// boxes that only come close.
struct SweptSegment {
  SweptSegment() : SweptSegment({}, {}, 0.0f) {}
  SweptSegment(Vector2 from, Vector2 to, float growBy)
      : a(from),
        lo{std::min(from.x, to.x) - growBy, std::min(from.y, to.y) - growBy},
        hi{std::max(from.x, to.x) + growBy, std::max(from.y, to.y) + growBy},
        n{from.y - to.y, to.x - from.x},
        absN{std::fabs(n.x), std::fabs(n.y)},
        slackScale(1e-5f * (absN.x + absN.y)),
        grow(growBy) {}

  /// The segment's grown box overlaps the box.
  bool OverlapsBox(const Aabb& box) const {
    return !(box.max.x < lo.x || box.min.x > hi.x || box.max.y < lo.y || box.min.y > hi.y);
  }
  bool MayTouch(const Aabb& box) const {
    if (!OverlapsBox(box)) return false;
    const Vector2 centre = (box.min + box.max) * 0.5f - a;
    const Vector2 half = (box.max - box.min) * 0.5f + Vector2{grow, grow};
    const float distance = Vector2::Dot(n, centre);
    const float reach = absN.x * half.x + absN.y * half.y;
    const float slack =
        slackScale * (1.0f + std::fabs(centre.x) + std::fabs(centre.y) + half.x + half.y);
    return std::fabs(distance) <= reach + slack;
  }

  Vector2 a;
  Vector2 lo;  // the segment's box, grown
  Vector2 hi;
  Vector2 n;         // normal of the segment's line, as long as the segment
  Vector2 absN;      // its absolute components
  float slackScale;  // the side test's slack per unit of distance from a
  float grow;
};

/// Whether the segment a -> b may touch the box (SweptSegment::MayTouch without growth).
inline bool SegmentMayTouch(Vector2 a, Vector2 b, const Aabb& box) {
  return SweptSegment(a, b, 0.0f).MayTouch(box);
}
