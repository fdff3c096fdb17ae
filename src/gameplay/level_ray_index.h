// The index behind the level's accelerated ray query: one bounding-volume tree over the caps and
// segments of every linked wall, in world coordinates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/aabb.h"
#include "geometry/box_tree.h"
#include "geometry/wall_hit.h"
#include "walls/wall.h"

/// Answers Level::GetRayIntersection with the full walk's result while testing only the caps and
/// segments near the ray. Built at the first query from the walls' layouts; after any wall has
/// moved or been rebuilt (Wall::placementEpoch), a wall that moved updates the boxes of its own
/// items, one rebuilt with as many pieces as before too, and one rebuilt with another number of
/// pieces rebuilds the tree. The scratch of a query is kept
/// here, sized with the tree, so that a query allocates nothing.
class LevelRayIndex {
 public:
  /// The first crossing of the ray from -> to (world, finite) with any of `walls`, on equal
  /// lambdas the earlier wall in the list: the walk in list order.
  WallHit Query(const std::vector<Wall*>& walls, Vector2 from, Vector2 to, float extraRadius,
                float epsilonPhi);

 private:
  /// Every query first brings the leaves of moved and rebuilt walls up to date.
  void Refresh(const std::vector<Wall*>& walls);
  void Build(const std::vector<Wall*>& walls);
  void UpdateLeaves(int wallIndex, const Wall& wall);

  struct Leaf {
    Aabb local;        // the item's wall-local box, a copy kept next to the rest
    int32_t wall = 0;  // index in the wall list
    int32_t item = 0;  // the wall's ray item
  };
  struct WallEntry {
    int32_t firstLeaf = 0;  // its items are the tree's items firstLeaf, firstLeaf + 1, ...
    int32_t itemCount = 0;
    uint32_t layoutVersion = 0;
  };
  /// What one query knows of a wall it has reached.
  struct Scratch {
    bool reached = false;
    Vector2 a;  // the ray, wall-local
    Vector2 b;
    SweptSegment local;  // the ray grown by the query's reach, wall-local
    float w = 0.0f;      // the edges' distance from the centre line
    WallShape::RayCrossings crossings;
  };

  bool mBuilt = false;
  uint64_t mEpoch = 0;  // Wall::placementEpoch when the leaves were last brought up to date
  const std::vector<Wall*>* mWalls = nullptr;  // the list the tree was built for; not owned
  BoxTree mTree;
  std::vector<Leaf> mLeaves;  // per tree item
  std::vector<WallEntry> mEntries;
  float mMaxStretch = 0.0f;       // the largest world stretch of a wall: grows the world boxes
  std::vector<Scratch> mScratch;  // per wall
  std::vector<int32_t> mReached;  // walls reached by the running query; capacity: every wall
};
