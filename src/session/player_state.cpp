/*
 * Keeps one progress number in memory and in the store: loading the asset fills it from the store,
 * and completing a higher level raises both.
 */
#include "session/player_state.h"

#include "session/game_settings.h"
#include "session/level_numbering.h"
#include "platform/front_doors.h"
#include "platform/scene/assets.h"
#include "platform/store/store.h"

PlayerState* PlayerState::msInstance = nullptr;

PlayerState::~PlayerState() {
  // An older object that dies after a newer one has loaded must not clear the newer one's pointer.
  if (msInstance == this) msInstance = nullptr;
}

PlayerState* PlayerState::Instance() {
  if (!msInstance) msInstance = Resources::Load<PlayerState>("Player");
  return msInstance;
}

void PlayerState::OnLoaded() {
  msInstance = this;
  m_LevelProgress = PlayerPrefs::GetInt(ksLevelProgressKey, 0);
}

int PlayerState::numVisibleLevels() const {
  const GameSettings* settings = GameSettings::Instance();
  // Without settings the count is 0, and min(P + 1, 0) offers no level.
  const int numLevels = settings ? settings->numLevels() : 0;
  return LevelNumbering::NumVisibleLevels(m_LevelProgress, numLevels);
}

void PlayerState::CompleteLevel(int index) {
  if (m_LevelProgress >= index) return;
  m_LevelProgress = index;
  PlayerPrefs::SetInt(ksLevelProgressKey, index);
  PlayerPrefs::Save();
}
