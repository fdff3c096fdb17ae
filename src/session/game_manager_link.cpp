/*
 * Passes a death or a win to the registered manager and returns whether there was one to take it.
 */
#include "session/game_manager_link.h"

#include "platform/core/engine_locals.h"

GameManagerLink::Manager* GameManagerLink::msManager =
    (EngineLocals::Register(GameManagerLink::msManager), nullptr);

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
