// Small lookups the game manager's files share (game_manager*.cpp only).
#pragma once

#include "platform/core/object.h"
#include "session/game_settings.h"
#include "session/player_state.h"

namespace game_manager_lookups {

inline void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

/// The settings' number of levels (0 without settings).
inline int NumLevels() {
  const GameSettings* settings = GameSettings::Instance();
  return settings ? settings->numLevels() : 0;
}

/// Levels the player can choose (0 without a progress asset).
inline int NumVisibleLevels() {
  const PlayerState* state = PlayerState::Instance();
  return state ? state->numVisibleLevels() : 0;
}

}  // namespace game_manager_lookups
