/*
 * Keeps one GameSession across scene changes: a later duplicate destroys its own object, and only
 * the registered one clears the pointer.
 */
#include "flow/game_session.h"

#include "flow/keep_alive.h"
#include "platform/front_doors.h"

GameSession* GameSession::msInstance = nullptr;

void GameSession::Awake() {
  if (msInstance && msInstance != this && !msInstance->destroyed()) {
    Destroy(gameObject());
    return;
  }
  KeepAcrossScenes(*gameObject());
  msInstance = this;
}

void GameSession::OnDestroy() {
  if (msInstance == this) msInstance = nullptr;
}
