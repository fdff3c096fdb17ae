/*
 * Keeps the shared instance pointer in step with the component's life, claiming it in Awake and
 * releasing it in OnDestroy.
 */
#include "session/game_session.h"

#include "platform/core/engine_locals.h"
#include "platform/scene/scene_singleton.h"

GameSession* GameSession::msInstance = (EngineLocals::Register(GameSession::msInstance), nullptr);

void GameSession::Awake() {
  ClaimSceneSingleton(msInstance, *this);
}

void GameSession::OnDestroy() {
  ReleaseSceneSingleton(msInstance, *this);
}
