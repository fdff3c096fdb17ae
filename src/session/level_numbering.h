// Level numbering. The build lists scenes by build index 0 … S − 1; those from
// levelSceneStartIdx on are the levels, in play order. A level has a 0-based index i (build
// index = levelSceneStartIdx + i) and a 1-based number i + 1 that the screens show. The last
// level scene is a placeholder ("more levels coming soon") that is offered but never played.
#pragma once

#include <algorithm>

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

}  // namespace LevelNumbering
