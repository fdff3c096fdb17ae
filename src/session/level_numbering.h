// Level numbering. The build lists scenes by build index 0 … S − 1; those from
// levelSceneStartIdx on are the levels, in play order. A level has a 0-based index i (build
// index = levelSceneStartIdx + i) and a 1-based number i + 1 that the screens show. The last
// level scene is a placeholder ("more levels coming soon") that is offered but never played.
#pragma once

#include <algorithm>
#include <vector>

namespace LevelNumbering {

/// N: the number of level scenes, the placeholder included.
inline int NumLevels(int sceneCount, int levelSceneStartIdx) {
  return sceneCount - levelSceneStartIdx;
}
inline int BuildIndexOfLevel(int levelIndex, int levelSceneStartIdx) {
  return levelSceneStartIdx + levelIndex;
}
/// The level index of a scene's build index; negative for scenes that are not levels.
inline int LevelIndexOfBuildIndex(int buildIndex, int levelSceneStartIdx) {
  return buildIndex - levelSceneStartIdx;
}
inline int LevelNumberOfIndex(int levelIndex) {
  return levelIndex + 1;
}
inline int LevelIndexOfNumber(int levelNumber) {
  return levelNumber - 1;
}
/// V: level numbers 1 … V can be chosen: the completed ones (progress P, the highest completed
/// level number) and the next one, never more than there are levels.
inline int NumVisibleLevels(int levelProgress, int numLevels) {
  return std::min(levelProgress + 1, numLevels);
}
/// The last level scene is the placeholder.
inline bool IsPlaceholder(int levelIndex, int numLevels) {
  return levelIndex == numLevels - 1;
}

/// The progress after the levels were put in a new order, so that every level the player could
/// choose stays choosable: `newNumberOf[k - 1]` is the new number of the level that had number
/// k. The completed levels (1 … oldProgress) count as completed at their new numbers, and the
/// next one (oldProgress + 1) stays open; numbers beyond the old order are ignored.
inline int MigrateProgress(int oldProgress, const std::vector<int>& newNumberOf) {
  const int known = static_cast<int>(newNumberOf.size());
  int progress = 0;
  for (int k = 1; k <= std::min(oldProgress, known); ++k)
    progress = std::max(progress, newNumberOf[static_cast<size_t>(k - 1)]);
  if (oldProgress >= 0 && oldProgress + 1 <= known)
    progress = std::max(progress, newNumberOf[static_cast<size_t>(oldProgress)] - 1);
  return progress;
}

}  // namespace LevelNumbering
