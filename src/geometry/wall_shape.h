// A wall's shape in its own frame (wall-local units): the laid-out segments, the frame at its
// end, its lengths and bounding boxes, and every query of that shape. No scene objects here:
// the Wall component turns world points into this frame and back.
#pragma once

#include <span>
#include <vector>

#include "geometry/aabb.h"
#include "geometry/box_tree.h"
#include "geometry/math_utils.h"
#include "geometry/wall_segment.h"
#include "platform/core/math.h"

/// The layout of a wall, in wall-local units.
struct WallLayout {
  /// One per piece, in piece order.
  std::vector<WallSegment> segments;
  /// Length of the inner path: the sum of the segments' lengths, the range of wall positions.
  float totalLengthInner = 0.0f;
  /// Length of the centre line.
  float totalLengthCenter = 0.0f;
  /// The cursor frame after the last piece, in the form of WallSegment::localTransform.
  Matrix4x4 endTransform;
  Matrix4x4 endTransformInv;
};

/// A laid-out wall and its bounding boxes. Queries take the wall's current half width and loop
/// flag (wall-local units), as authored on the component.
class WallShape {
 public:
  /// The crossing of a ray with the shape, in the shape's terms.
  struct RayHit {
    bool hit = false;
    float lambda = 0.0f;        // fraction along the ray
    bool inner = false;         // inner edge or inner half of a cap
    float wallPosition = 0.0f;  // of the crossing, may lie slightly outside the path
  };

  /// The shape of `layout` with a band of `halfWidth` on each side of the centre line, which
  /// sizes the bounding boxes.
  WallShape(WallLayout layout, float halfWidth);

  const std::vector<WallSegment>& segments() const { return mLayout.segments; }
  const Matrix4x4& endTransform() const { return mLayout.endTransform; }
  const Matrix4x4& endTransformInv() const { return mLayout.endTransformInv; }
  float totalLengthInner() const { return mLayout.totalLengthInner; }
  float totalLengthCenter() const { return mLayout.totalLengthCenter; }
  /// The whole wall at zero extra radius (bands and caps), with a margin for rounding.
  const Aabb& bounds() const { return mWallBounds; }

  /// A loop's position wrapped into [0, totalLengthInner]; others unchanged.
  float WrapPosition(float wallPosition, bool isLoop) const;
  /// The inner-path point at `wallPosition` for a ball of radius extraRadius, in `local`. True
  /// for positions on the path (any on a loop); outside, the point is pinned to the nearer end
  /// and the result is isLoop.
  bool InnerPoint(float wallPosition, float halfWidth, float extraRadius, bool isLoop,
                  Vector2& local) const;
  /// The take-off direction at `wallPosition` (see Wall::GetJumpDirection), in `local`.
  bool JumpDirection(float wallPosition, float jumpAngle, float jumpAngleCurve, bool isLoop,
                     Vector2& local) const;
  /// Whether JumpDirection answers at `wallPosition`, without working the direction out.
  bool HasJumpDirection(float wallPosition, bool isLoop) const;
  /// The wall position whose inner-edge point is nearest to `point`; 0 when none answers.
  float ClosestInnerWallPosition(Vector2 point, float halfWidth) const;
  /// The first crossing of the ray a -> b with the edges at distance `w` from the centre line
  /// (half width plus extra radius), each lengthened by epsilonPhi at both ends. `reach` bounds
  /// how far a tested edge lies outside the zero-radius bands; with `useBoxes`, boxes grown by
  /// it skip what cannot be hit, with the same result as testing everything.
  RayHit RayIntersection(Vector2 a, Vector2 b, float w, float epsilonPhi, float reach,
                         bool useBoxes) const;

  // ---- The ray query in pieces, for an index over many walls ------------------------------------

  /// What the ray query tests, as items: kStartCapItem, kEndCapItem, then kFirstSegmentItem + i
  /// for segment i (both its edges).
  static constexpr int kStartCapItem = 0;
  static constexpr int kEndCapItem = 1;
  static constexpr int kFirstSegmentItem = 2;
  /// The items' boxes at zero extra radius, with a margin for rounding; a query grows them by
  /// its reach.
  std::span<const Aabb> itemBounds() const { return mItemBounds; }
  /// The best crossings found so far by a query that tests the items in any order.
  struct RayCrossings {
    struct Crossing {
      bool any = false;
      float lambda = 0.0f;
      bool inner = false;
      float wallPosition = 0.0f;
      int order = 0;  // segment edges: 2 * segment + (0 inner, 1 outer), the full walk's order
    };
    Crossing startCap;
    Crossing endCap;
    Crossing edge;  // the nearest segment edge; on equal lambdas the first in the full walk
  };
  /// Tests one item against the ray a -> b (edges at distance w, as in RayIntersection),
  /// keeping in `c` what the full walk would keep.
  void TestRayItem(int item, Vector2 a, Vector2 b, float w, float epsilonPhi,
                   RayCrossings& c) const;
  /// What the full walk returns, from the crossings of every item the ray may touch.
  static RayHit Combine(const RayCrossings& c);

 private:
  /// The segment whose half-open range holds the (wrapped) position `p`, or none.
  const WallSegment* JumpSegment(float wallPosition, bool isLoop, float& p) const;

  WallLayout mLayout;
  // The items' boxes (see itemBounds), a tree over them, and one box for the whole wall.
  std::vector<Aabb> mItemBounds;
  BoxTree mItemTree;
  Aabb mWallBounds;
  // Per segment: its arc's sweep, worked out once (unused for straights).
  std::vector<MathUtils::ArcSweep> mArcSweeps;
};
