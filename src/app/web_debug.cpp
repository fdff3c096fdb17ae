// Page-callable hooks of the browser build for its tests (Module._innerline_debug_*): the
// game's progress path without playing through the menus. The app's own saves are made by the
// game manager when a level is won; a level run on its own (?level=N) saves nothing, so the
// browser test records progress here, through the same call, and reads back what the game
// loaded from the store after a reload.
#include "session/player_state.h"

extern "C" {

/// PlayerState::CompleteLevel(level): stores the progress and saves the store, as winning
/// level `level` does. Returns 0, or -1 without a progress asset.
int innerline_debug_complete_level(int level) {
  PlayerState* state = PlayerState::Instance();
  if (!state) return -1;
  state->CompleteLevel(level);
  return 0;
}

/// The highest completed level as the game holds it (read from the store when first used).
int innerline_debug_level_progress() {
  const PlayerState* state = PlayerState::Instance();
  return state ? state->levelProgress() : -1;
}

}  // extern "C"
