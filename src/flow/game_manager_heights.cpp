// GameManager, the heights: how far up its band the ball got in an attempt, and the best of a
// level, kept in the store.
#include <algorithm>
#include <string>

#include "flow/game_manager.h"
#include "flow/game_manager_ports.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/store/store.h"

int GameManager::HeightPercent(const Level& level, float y) {
  const float band = level.levelMaxY() - level.levelMinY();
  // Guards the division below; written as a negation, it also catches a band that is not a number.
  if (!(band > 0.0f)) return 0;
  const float share = std::clamp((y - level.levelMinY()) / band, 0.0f, 1.0f);
  // For a band from 10 to 50, a ball at 15 has a share of 0.125, so 12.5 rounds to 12. Heights
  // outside the band were clamped to 0 or 100 percent.
  return RoundHalfToEven(share * 100.0f);
}

void GameManager::ShowHeights(ScreenRequest& request) {
  const Level* level = Level::Active();
  // Without a level the height is 0, which cannot beat a stored best of 0 or more.
  const int reached = level ? HeightPercent(*level, mHighestBallY) : 0;
  const std::string key = ksBestHeightKeyPrefix + std::to_string(mSelectedLevelIdx + 1);
  Store& store = gameObject()->engine().store();
  int best = store.GetInt(key, 0);
  // An equal height writes nothing. After a best of 40, reaching 55 stores 55 and shows it as both
  // values.
  if (reached > best) {
    best = reached;
    store.SetInt(key, best);
    store.Save();
  }
  request.heightReached = reached;
  request.bestHeight = best;
}

bool GameManager::CurrentProgress(PlayProgress& out) const {
  const Level* level = Level::Active();
  // A death shows no screen until its delay is over, so progress stays available during that wait.
  if (!level || !Player::Active() || mSelectedLevelIdx < 0 || ActiveScreen() || mLoadGameSceneOp)
    return false;
  out.level = mSelectedLevelIdx + 1;
  out.reached = HeightPercent(*level, mHighestBallY);
  out.best = gameObject()->engine().store().GetInt(
      ksBestHeightKeyPrefix + std::to_string(mSelectedLevelIdx + 1), 0);
  return true;
}
