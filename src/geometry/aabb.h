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
};

/// Whether the segment a -> b may touch the box: the segment's own box must overlap it, and the
/// box must not lie wholly on one side of the segment's line. The side test leaves a relative
/// slack far above the rounding of its dot products, so it never rejects a touching segment.
inline bool SegmentMayTouch(Vector2 a, Vector2 b, const Aabb& box) {
  if (std::max(a.x, b.x) < box.min.x || std::min(a.x, b.x) > box.max.x ||
      std::max(a.y, b.y) < box.min.y || std::min(a.y, b.y) > box.max.y)
    return false;
  const Vector2 n{a.y - b.y, b.x - a.x};
  const Vector2 centre = (box.min + box.max) * 0.5f;
  const Vector2 half = (box.max - box.min) * 0.5f;
  const float distance = Vector2::Dot(n, centre - a);
  const float reach = std::fabs(n.x) * half.x + std::fabs(n.y) * half.y;
  const float slack =
      1e-5f * (std::fabs(n.x) + std::fabs(n.y)) *
      (1.0f + std::fabs(centre.x - a.x) + std::fabs(centre.y - a.y) + half.x + half.y);
  return std::fabs(distance) <= reach + slack;
}
