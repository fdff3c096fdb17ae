#include "session/player_state.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/front_doors.h"
#include "platform/scene/assets.h"
#include "platform/store/store.h"
#include "session/game_settings.h"
#include "session/level_numbering.h"

PlayerState* PlayerState::msInstance = nullptr;

PlayerState::~PlayerState() {
  if (msInstance == this) msInstance = nullptr;
}

PlayerState* PlayerState::Instance() {
  if (!msInstance) msInstance = Resources::Load<PlayerState>("Player");
  return msInstance;
}

void PlayerState::OnLoaded() {
  msInstance = this;
  if (!PlayerPrefs::HasKey(ksLevelOrderKey)) MigrateFirstEdition();
  // Only CompleteLevel writes the key, with a level number of the build; anything outside
  // 0 … N (a hand-edited store, another build's) is held to that range so the next level number
  // and the scene index made from it stay valid. The stored value is left as it is.
  const int stored = PlayerPrefs::GetInt(ksLevelProgressKey, 0);
  const GameSettings* settings = GameSettings::Instance();
  const int numLevels = settings ? std::max(settings->numLevels(), 0) : 0;
  m_LevelProgress = std::clamp(stored, 0, numLevels);
  if (m_LevelProgress != stored)
    Debug::LogError("STORE: " + std::string(ksLevelProgressKey) + " " + std::to_string(stored) +
                    " is outside 0 to " + std::to_string(numLevels) +
                    " (the levels of this build); read as " + std::to_string(m_LevelProgress));
}

void PlayerState::MigrateFirstEdition() {
  const GameSettings* settings = GameSettings::Instance();
  if (!settings || settings->firstEditionLevels().empty()) return;
  const std::vector<int>& moved = settings->firstEditionLevels();
  PlayerPrefs::SetInt(ksLevelOrderKey, kLevelOrder);
  // The first edition stored at most its own number of levels: a higher progress was written
  // in the order of now, and so are the best heights beside it.
  if (PlayerPrefs::GetInt(ksLevelProgressKey, 0) > static_cast<int>(moved.size())) return;
  bool changed = false;
  if (PlayerPrefs::HasKey(ksLevelProgressKey)) {
    const int old = PlayerPrefs::GetInt(ksLevelProgressKey, 0);
    const int now = LevelNumbering::MigrateProgress(old, moved);
    if (now != old) {
      PlayerPrefs::SetInt(ksLevelProgressKey, now);
      changed = true;
    }
  }
  // Read every old height before writing any: a level's new number may be another's old one.
  std::map<int, int> heights;
  for (size_t k = 1; k <= moved.size(); ++k) {
    const std::string key = ksBestHeightKeyPrefix + std::to_string(k);
    if (!PlayerPrefs::HasKey(key)) continue;
    const int best = PlayerPrefs::GetInt(key, 0);
    PlayerPrefs::DeleteKey(key);
    int& to = heights[moved[k - 1]];
    to = std::max(to, best);
    changed = true;
  }
  for (const auto& [number, best] : heights)
    PlayerPrefs::SetInt(ksBestHeightKeyPrefix + std::to_string(number), best);
  if (changed) PlayerPrefs::Save();
}

int PlayerState::numVisibleLevels() const {
  const GameSettings* settings = GameSettings::Instance();
  const int numLevels = settings ? settings->numLevels() : 0;
  return LevelNumbering::NumVisibleLevels(m_LevelProgress, numLevels);
}

void PlayerState::CompleteLevel(int index) {
  if (m_LevelProgress >= index) return;
  m_LevelProgress = index;
  PlayerPrefs::SetInt(ksLevelProgressKey, index);
  PlayerPrefs::Save();
}
