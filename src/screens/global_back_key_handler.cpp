/*
 * Sends the application to the background on a back key press that no screen claimed. Claims and
 * the frame check meet in one flag on the registered instance.
 */
#include "screens/global_back_key_handler.h"

#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/input/input.h"
#include "platform/services/services.h"

// The comma expression registers the pointer with EngineLocals during static initialisation, then
// yields nullptr as its starting value.
GlobalBackKeyHandler* GlobalBackKeyHandler::msInstance =
    (EngineLocals::Register(GlobalBackKeyHandler::msInstance), nullptr);

void GlobalBackKeyHandler::BackKeyHandled() {
  if (msInstance) msInstance->mHandled = true;
}

void GlobalBackKeyHandler::MoveTaskToBack() {
  if (Engine* engine = Engine::CurrentOrNull()) engine->services().host().MoveTaskToBack();
}

void GlobalBackKeyHandler::Awake() {
  if (!msInstance) msInstance = this;
}

void GlobalBackKeyHandler::LateUpdate() {
  // Screens claim the key on the Instance only; a second handler would act on every press.
  if (msInstance != this) return;
  if (!mHandled && Input::GetKeyDown(KeyCode::Escape)) MoveTaskToBack();
  // Cleared even without a press, so an old claim cannot swallow a later one.
  mHandled = false;
}

void GlobalBackKeyHandler::OnDestroy() {
  if (msInstance == this) msInstance = nullptr;
}
