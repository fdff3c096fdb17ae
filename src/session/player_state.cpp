#include "session/player_state.h"

#include <algorithm>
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

int PlayerState::numVisibleLevels() const {
  const GameSettings* settings = GameSettings::Instance();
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
