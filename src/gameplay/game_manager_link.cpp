/*
 * Holds one pointer to the manager and passes calls on to it. While it is null, every function
 * except Register returns false, so callers need no null check.
 */
#include "gameplay/game_manager_link.h"

namespace GameManagerLink {

namespace {
Manager* gManager = nullptr;  // non-owning: the manager registers and unregisters itself
}

void Register(Manager* manager) {
  gManager = manager;
}

bool Exists() {
  return gManager != nullptr;
}

bool GamePaused() {
  return gManager && gManager->GamePaused();
}

bool OnGameOver() {
  if (!gManager) return false;
  gManager->OnGameOver();
  return true;
}

bool OnLevelCompleted() {
  if (!gManager) return false;
  gManager->OnLevelCompleted();
  return true;
}

}  // namespace GameManagerLink
