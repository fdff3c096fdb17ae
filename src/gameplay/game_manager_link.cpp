#include "gameplay/game_manager_link.h"

namespace GameManagerLink {

bool Exists() {
  return false;
}

bool GamePaused() {
  return false;
}

bool OnGameOver() {
  return false;
}

bool OnLevelCompleted() {
  return false;
}

}  // namespace GameManagerLink
