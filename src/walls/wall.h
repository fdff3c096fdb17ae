// The wall component: lays out its pieces, builds the strip mesh and the collision outline,
// reveals the wall as the ball approaches, and answers the position and ray queries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "geometry/aabb.h"
#include "geometry/wall_hit.h"
#include "geometry/wall_segment.h"
#include "geometry/wall_shape.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "walls/wall_seams.h"

class Renderer;
class WallBuilder;
template <class T>
class FieldTable;

/// A wall built from the WallPart pieces on its child objects, in child order.
///
/// Frames: pieces and halfWidth are in mesh units; meshScale turns them into wall-local units,
/// the frame of this object. The layout sets this object's rotation to startDegree and its
/// x-scale to -1 when flipped, so the queries below work in wall-local coordinates and reach
/// the world through the object's transform only. Wall positions are distances along the inner
/// path, wall-local units, 0 at the start and totalLengthInner() at the end.
///
/// The object always carries a MeshFilter and a MeshRenderer; Awake adds them when missing.
class Wall : public Component, public TransformListener {
 public:
  /// Clearance of the ball's path from the inner edge, wall-local units; the inner path runs
  /// at this distance beyond the inner edge.
  static constexpr float kExtraRadius = 0.08f;
  /// Reveal speed, wall-local units per second of centre line.
  static constexpr float kWallRevealSpeed = 5.0f;
  /// Mesh units to wall-local units.
  static constexpr float meshScale = 0.01f;

  // Authored fields.
  /// Mirror the wall across its local y axis.
  bool flipped = false;
  /// Half the wall's width, mesh units (authored 4 to 64).
  float halfWidth = 8.0f;
  /// The wall starts to show once its object's world y is below the ball's y plus this
  /// (world units); 0 or less shows it whole at once.
  float revealDistance = 0.0f;
  /// A closed loop: wall positions wrap around totalLengthInner.
  bool isLoop = false;
  /// Throws the ball off at once, without input.
  bool isBouncing = false;
  /// Rotation of the whole wall about z, degrees (authored 0 to 359).
  int startDegree = 0;
  /// The wall's identifier in the ball's jump log; -1 unless the level gives one.
  int m_WallId = -1;

  /// A rebuild is pending; UpdateMesh does nothing without it.
  bool meshNeedsUpdate = true;

  float totalLengthInner() const { return mShape ? mShape->totalLengthInner() : 0.0f; }
  float totalLengthCenter() const { return mShape ? mShape->totalLengthCenter() : 0.0f; }
  int wallId() const { return m_WallId; }
  /// The laid-out shape; none before the first layout.
  const std::optional<WallShape>& shape() const { return mShape; }
  /// One segment per piece, in piece order; null before the first layout.
  const std::vector<WallSegment>* wallSegments() const {
    return mShape ? &mShape->segments() : nullptr;
  }
  /// The cursor frame after the last piece (wall-local); identity before the first layout.
  Matrix4x4 endTransform() const { return mShape ? mShape->endTransform() : Matrix4x4{}; }

  /// Rebuilds layout, mesh and collision outline when meshNeedsUpdate is set, then clears it.
  void UpdateMesh();
  /// Rebuilds at once, whether or not a rebuild was pending.
  void ForceUpdate();
  /// Passes a reveal length (mesh units of centre line from the start, -1 for the whole wall)
  /// to the renderer's own material as "_MaxDistance"; skipped when unchanged.
  void SetMatMaxDistance(float value);

  /// Reveal state: whether the reveal has begun, the revealed centre-line length in mesh units
  /// (-1: the whole wall), and the value the material holds.
  bool showing() const { return mShow; }
  float showingLength() const { return mShowingLength; }
  float matMaxDistance() const { return mMatMaxDistance; }

  // ---- Positions along the wall -------------------------------------------------------------

  /// World position of the ball's centre at `wallPosition`, touching the inner edge for a ball
  /// of radius extraRadius. Builds the wall first if it has never been built. True for
  /// positions 0 to totalLengthInner inclusive (any position on a loop); outside, the point is
  /// pinned to the nearer end of the path and the result is isLoop.
  bool GetInnerPosition(float wallPosition, float extraRadius, Vector3& position);
  /// World direction of a take-off at `wallPosition`: jumpAngle (degrees) on straights and
  /// jumpAngleCurve on arcs, measured from the inner normal towards the direction of travel.
  /// False with (0, 0) outside [0, totalLengthInner) of a wall that is not a loop.
  bool GetJumpDirection(float wallPosition, float jumpAngle, float jumpAngleCurve,
                        Vector2& direction) const;
  /// Whether GetJumpDirection succeeds at `wallPosition`, without working the direction out.
  bool HasJumpDirection(float wallPosition) const {
    return mShape && mShape->HasJumpDirection(wallPosition, isLoop);
  }
  /// The wall position whose inner-edge point is nearest to a world point; 0 when no segment
  /// answers. On equal distances the earlier segment wins.
  float GetClosestInnerWallPositionToPoint(Vector2 point) const;
  /// A loop wall's position wrapped into [0, totalLengthInner]; others unchanged.
  float WrapPosition(float wallPosition) const;

  // ---- Ray queries ----------------------------------------------------------------------------

  /// The first crossing of the ray from -> to (world, both ends inclusive) with this wall's
  /// edges, each moved outwards by extraRadius (the ball's radius); epsilonPhi (a distance)
  /// lengthens every edge at both ends. Caps first (the end cap over the start cap), then
  /// segments in order, inner edge before outer; only a strictly smaller lambda replaces a hit.
  /// Uses bounding boxes to skip what cannot be hit; the result equals GetRayIntersectionFullWalk.
  WallHit GetRayIntersection(Vector2 from, Vector2 to, float extraRadius, float epsilonPhi);
  /// The same query testing every edge: the reference.
  WallHit GetRayIntersectionFullWalk(Vector2 from, Vector2 to, float extraRadius, float epsilonPhi);
  /// The ray query over every wall in play (those of the active level); no hit without any.
  static WallHit GetClosestGlobalRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                                 float epsilonPhi);

  // ---- For an index of the ray query over many walls --------------------------------------------

  /// Counts the layouts: an index over the shape's items compares it to see a rebuild.
  uint32_t layoutVersion() const { return mLayoutVersion; }
  /// Counts the layouts and the moves of every laid-out wall of the program: while it is
  /// unchanged, no wall has moved or been rebuilt.
  static uint64_t placementEpoch() { return msPlacementEpoch; }
  /// Brings the cached world transform up to date with the object's placement; true when it
  /// changed (or the wall was laid out again) since the last call.
  bool RefreshWorldCache();
  /// The world transform and its inverse as of the last RefreshWorldCache, and a bound on how
  /// much it stretches a length.
  const Matrix4x4& cachedLocalToWorld() const { return mCachedLocalToWorld; }
  const Matrix4x4& cachedWorldToLocal() const { return mCachedWorldToLocal; }
  float worldStretch() const { return mWorldStretch; }
  /// The record of the shape's crossing of the ray from -> to (world).
  WallHit ToWallHit(Vector2 from, Vector2 to, const WallShape::RayHit& shapeHit);

  /// Registers what the reveal watches and which walls are in play (both non-owning); the ball
  /// and the level register themselves while they are the active ones. Clearing with an object
  /// that is not the registered one does nothing.
  static void SetRevealTarget(const RevealTarget* target) { msRevealTarget = target; }
  static void ClearRevealTarget(const RevealTarget* target) {
    if (msRevealTarget == target) msRevealTarget = nullptr;
  }
  /// While a watcher is registered (the active level, from its OnEnable to its OnDisable), a
  /// wall waiting for its reveal is not polled: the watcher calls WakeWallsInReach once a frame,
  /// after every update, and the walls whose reveal starts with the ball where it is now are
  /// polled again from the next frame, which starts it, as they would have found themselves.
  /// Clearing the watcher polls every waiting wall again. A wall keys its wait by its height and
  /// revealDistance when it starts waiting; a move wakes it to key it again.
  static void SetRevealWatcher(const void* watcher) { msRevealWatcher = watcher; }
  static void ClearRevealWatcher(const void* watcher);
  static void WakeWallsInReach();
  static void SetWallsInPlay(const WallsInPlay* walls) { msWallsInPlay = walls; }
  static void ClearWallsInPlay(const WallsInPlay* walls) {
    if (msWallsInPlay == walls) msWallsInPlay = nullptr;
  }

  ~Wall() override;

  static void DescribeFields(FieldTable<Wall>& t);

 protected:
  /// Adds the mesh holder and renderer when missing.
  void Awake() override;
  /// Each time the object is enabled: the reveal restarts (shown at once when revealDistance
  /// is 0 or less).
  void OnEnable() override;
  /// Leaves the waiting walls (enabling it again restarts the reveal).
  void OnDisable() override;
  /// Before the first frame: the renderer gets its own material copy and is hidden.
  void Start() override;
  /// Every frame: the pending rebuild, then the reveal.
  void Update() override;

 private:
  void LayOut(WallBuilder& builder);
  void Reveal();
  /// Whether the reveal starts now: the wall is below the ball's height plus revealDistance.
  bool RevealStarts() const;
  void StopWaiting();
  WallHit RayQuery(Vector2 from, Vector2 to, float extraRadius, float epsilonPhi, bool useBoxes);

  Renderer* mMeshRenderer = nullptr;  // non-owning: a component of this object
  int mMaxDistanceId = 0;
  bool mShow = false;
  float mShowingLength = 0.0f;
  float mMatMaxDistance = -1.0f;

  std::optional<WallShape> mShape;
  uint32_t mLayoutVersion = 0;
  static const RevealTarget* msRevealTarget;  // non-owning
  // Walls waiting for their reveal without being polled, by height less revealDistance (the
  // ball height their reveal starts above, up to rounding); each knows its place.
  static std::multimap<float, Wall*> msWaiting;
  static const void* msRevealWatcher;  // non-owning
  static float msWaitingScale;         // the largest |height| + |revealDistance| keyed
  std::optional<std::multimap<float, Wall*>::iterator> mWaiting;
  static const WallsInPlay* msWallsInPlay;  // non-owning

  // The world transform the world box was computed for, its inverse, and the wall-local box
  // mapped to world: a query only inverts the transform when it has changed.
  Matrix4x4 mCachedLocalToWorld;
  Matrix4x4 mCachedWorldToLocal;
  Aabb mWorldBounds;
  // Bound on how much the world transform stretches a length (Frobenius norm of its 2x2 part).
  float mWorldStretch = 1.0f;
  bool mCacheValid = false;
  // The transform's world version the cache was filled at: while it is unchanged, so is the
  // world transform.
  uint32_t mCachedVersion = 0;
  static inline uint64_t msPlacementEpoch = 0;

  void UpdateWorldCache(const Matrix4x4& localToWorld);
  void OnWorldPlacementChanged(Transform& transform) override;
};
