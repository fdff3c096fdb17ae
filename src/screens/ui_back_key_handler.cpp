/*
 * Polls for the frame in which Escape goes down, so holding the key presses the button once.
 */
#include "screens/ui_back_key_handler.h"

#include "platform/front_doors.h"
#include "platform/ui/selectable.h"
#include "screens/global_back_key_handler.h"

void UIBackKeyHandler::Update() {
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  if (Button* button = GetComponent<Button>()) button->Click();
  GlobalBackKeyHandler::BackKeyHandled();
}
