/*
 * Forwards a death or a win to the registered manager and reports whether one took it.
 */
#include "session/game_manager_link.h"

bool GameManagerLink::OnGameOver() {
  if (!msManager) return false;
  msManager->OnGameOver();
  return true;
}

bool GameManagerLink::OnLevelCompleted() {
  if (!msManager) return false;
  msManager->OnLevelCompleted();
  return true;
}
