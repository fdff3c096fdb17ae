/*
 * Finds the first wall a ray hits by narrowing down in steps: a tree of world boxes, then each
 * item's wall-local box, then the exact test. Each query starts with Refresh, which compares
 * epochs and does nothing, updates single leaves or calls Build. A leaf's position in mLeaves is
 * also its item number in the tree, and every update relies on that match. Queries write to shared
 * scratch, so they must not overlap on one index.
 */
#include "gameplay/level_ray_index.h"

#include <algorithm>
#include <cmath>

void LevelRayIndex::Build(const std::vector<Wall*>& walls) {
  mWalls = &walls;
  mLeaves.clear();
  mEntries.assign(walls.size(), {});
  mMaxStretch = 0.0f;
  std::vector<Aabb> boxes;
  for (size_t w = 0; w < walls.size(); ++w) {
    Wall& wall = *walls[w];
    wall.RefreshWorldCache();
    const std::span<const Aabb> items =
        wall.shape() ? wall.shape()->itemBounds() : std::span<const Aabb>{};
    WallEntry& entry = mEntries[w];
    // Each wall owns one contiguous run of leaves. If the first wall has 3 items and the second 5,
    // the runs start at 0 and 3, and item 2 of the second wall is leaf 5.
    entry.firstLeaf = static_cast<int32_t>(mLeaves.size());
    entry.itemCount = static_cast<int32_t>(items.size());
    entry.layoutVersion = wall.layoutVersion();
    mMaxStretch = std::max(mMaxStretch, wall.worldStretch());
    for (size_t i = 0; i < items.size(); ++i) {
      mLeaves.push_back({items[i], static_cast<int32_t>(w), static_cast<int32_t>(i)});
      boxes.push_back(items[i].Mapped(wall.cachedLocalToWorld()));
    }
  }
  mTree.Build(boxes);
  mEpoch = Wall::placementEpoch();
  mScratch.assign(walls.size(), {});
  mReached.clear();
  mReached.reserve(walls.size());
  mBuilt = true;
}

void LevelRayIndex::UpdateLeaves(int wallIndex, const Wall& wall) {
  const WallEntry& entry = mEntries[static_cast<size_t>(wallIndex)];
  const std::span<const Aabb> items = wall.shape()->itemBounds();
  // Overwrites the wall's run in place, which is valid only while its item count is unchanged;
  // Refresh checks that first.
  for (int32_t i = 0; i < entry.itemCount; ++i) {
    const Aabb& local = items[static_cast<size_t>(i)];
    mLeaves[static_cast<size_t>(entry.firstLeaf + i)].local = local;
    mTree.Update(entry.firstLeaf + i, local.Mapped(wall.cachedLocalToWorld()));
  }
  // Only grows until the next Build. A value left too large merely lets more candidates through,
  // whereas one too small would miss hits.
  mMaxStretch = std::max(mMaxStretch, wall.worldStretch());
}

void LevelRayIndex::Refresh(const std::vector<Wall*>& walls) {
  if (!mBuilt || mWalls != &walls || mEntries.size() != walls.size()) return Build(walls);
  // Nothing moved or was rebuilt anywhere: the usual case, at no cost.
  if (mEpoch == Wall::placementEpoch()) return;
  mEpoch = Wall::placementEpoch();
  for (size_t w = 0; w < walls.size(); ++w) {
    Wall& wall = *walls[w];
    WallEntry& entry = mEntries[w];
    // RefreshWorldCache comes first so that it runs for every wall, even one whose layout is
    // unchanged; skipping it would leave a moved wall's matrices stale.
    if (!wall.RefreshWorldCache() && entry.layoutVersion == wall.layoutVersion()) continue;
    const size_t items = wall.shape() ? wall.shape()->itemBounds().size() : 0;
    // Another item count would shift the runs of all later walls, so everything is rebuilt.
    if (static_cast<size_t>(entry.itemCount) != items) return Build(walls);
    entry.layoutVersion = wall.layoutVersion();
    UpdateLeaves(static_cast<int>(w), wall);
  }
}

WallHit LevelRayIndex::Query(const std::vector<Wall*>& walls, Vector2 from, Vector2 to,
                             float extraRadius, float epsilonPhi) {
  Refresh(walls);
  const float reach = std::fabs(extraRadius) + std::fabs(epsilonPhi);

  // Every item whose world box the ray may reach: test it against its wall-local box too, then
  // keep its crossings with its wall's.
  mReached.clear();
  // reach is a wall-local length and the tree's boxes are in world units: a reach of 0.5 with a
  // largest stretch of 2 searches 1.0 around the ray.
  mTree.Query(SweptSegment(from, to, reach * mMaxStretch), [&](int leafIndex) {
    const Leaf& leaf = mLeaves[static_cast<size_t>(leafIndex)];
    const Wall& wall = *walls[static_cast<size_t>(leaf.wall)];
    Scratch& s = mScratch[static_cast<size_t>(leaf.wall)];
    // The ray is transformed once per wall, at its first candidate item; further items of that
    // wall reuse it and add to the same crossings.
    if (!s.reached) {
      s.reached = true;
      s.a = wall.cachedWorldToLocal().MultiplyPoint(from);
      s.b = wall.cachedWorldToLocal().MultiplyPoint(to);
      s.local = SweptSegment(s.a, s.b, reach);
      s.w = wall.halfWidth * Wall::meshScale + extraRadius;
      s.crossings = {};
      mReached.push_back(leaf.wall);
    }
    // For a turned wall the world box is looser than the local one, so this drops items the tree
    // let through.
    if (!s.local.MayTouch(leaf.local)) return;
    wall.shape()->TestRayItem(leaf.item, s.a, s.b, s.w, epsilonPhi, s.crossings);
  });

  // The nearest wall, and on equal lambdas the one earlier in the list.
  WallHit closest;
  int32_t closestWall = 0;
  for (int32_t w : mReached) {
    Scratch& s = mScratch[static_cast<size_t>(w)];
    // Resets just the walls this query touched; a flag left set would make the next query reuse
    // this ray.
    s.reached = false;
    const WallHit hit =
        walls[static_cast<size_t>(w)]->ToWallHit(from, to, WallShape::Combine(s.crossings));
    // mReached is in the order the tree visited the walls, so ties need the index: at lambda 0.4
    // on wall 5 and then wall 2, wall 2 wins.
    if (hit.hit && (!closest.hit || hit.lambda < closest.lambda ||
                    (hit.lambda == closest.lambda && w < closestWall))) {
      closest = hit;
      closestWall = w;
    }
  }
  return closest;
}
