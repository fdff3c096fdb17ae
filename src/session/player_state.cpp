#include "session/player_state.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/scene/assets.h"
#include "platform/store/store.h"
#include "session/game_settings.h"
#include "session/level_numbering.h"

PlayerState* PlayerState::msInstance = (EngineLocals::Register(PlayerState::msInstance), nullptr);

PlayerState::~PlayerState() {
  // An older object that dies after a newer one has loaded must not clear the newer one's pointer.
  if (msInstance == this) msInstance = nullptr;
}

PlayerState* PlayerState::Instance() {
  if (!msInstance) msInstance = Resources::Load<PlayerState>("Player");
  return msInstance;
}

namespace {
// The running engine's store; none when progress is read without an engine (values default).
Store* RunningStore() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? &engine->store() : nullptr;
}
}  // namespace

void PlayerState::OnLoaded() {
  msInstance = this;
  if (Store* store = RunningStore(); store && !store->HasKey(ksLevelOrderKey))
    MigrateFirstEdition(*store);
  // Only CompleteLevel writes the key, with a level number of the build; anything outside
  // 0 … N (a hand-edited store, another build's) is held to that range so the next level number
  // and the scene index made from it stay valid. The stored value is left as it is.
  const Store* store = RunningStore();
  const int stored = store ? store->GetInt(ksLevelProgressKey, 0) : 0;
  const GameSettings* settings = GameSettings::Instance();
  const int numLevels = settings ? std::max(settings->numLevels(), 0) : 0;
  m_LevelProgress = std::clamp(stored, 0, numLevels);
  if (m_LevelProgress != stored)
    Debug::LogError("STORE: " + std::string(ksLevelProgressKey) + " " + std::to_string(stored) +
                    " is outside 0 to " + std::to_string(numLevels) +
                    " (the levels of this build); read as " + std::to_string(m_LevelProgress));
}

void PlayerState::MigrateFirstEdition(Store& store) {
  const GameSettings* settings = GameSettings::Instance();
  if (!settings || settings->firstEditionLevels().empty()) return;
  const std::vector<int>& moved = settings->firstEditionLevels();
  store.SetInt(ksLevelOrderKey, kLevelOrder);
  // The first edition stored at most its own number of levels: a higher progress was written
  // in the order of now, and so are the best heights beside it.
  if (store.GetInt(ksLevelProgressKey, 0) > static_cast<int>(moved.size())) return;
  bool changed = false;
  if (store.HasKey(ksLevelProgressKey)) {
    const int old = store.GetInt(ksLevelProgressKey, 0);
    const int now = LevelNumbering::MigrateProgress(old, moved);
    if (now != old) {
      store.SetInt(ksLevelProgressKey, now);
      changed = true;
    }
  }
  // Read every old height before writing any: a level's new number may be another's old one.
  std::map<int, int> heights;
  for (size_t k = 1; k <= moved.size(); ++k) {
    const std::string key = ksBestHeightKeyPrefix + std::to_string(k);
    if (!store.HasKey(key)) continue;
    const int best = store.GetInt(key, 0);
    store.DeleteKey(key);
    int& to = heights[moved[k - 1]];
    to = std::max(to, best);
    changed = true;
  }
  for (const auto& [number, best] : heights)
    store.SetInt(ksBestHeightKeyPrefix + std::to_string(number), best);
  if (changed) store.Save();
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
  if (Store* store = RunningStore()) {
    store->SetInt(ksLevelProgressKey, index);
    store->Save();
  }
}
