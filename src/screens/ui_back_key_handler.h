// UIBackKeyHandler: put on a screen's button; the back key (Escape) presses that button and
// claims the key for the frame, so the application stays in front. Only handlers on active
// objects run, so the key acts on the screen that is showing. On an object without a button
// the key is claimed and nothing is pressed.
#pragma once

#include "platform/core/object.h"

class UIBackKeyHandler : public Component {
 protected:
  /// Fires the button's click as a tap would (without asking whether it is interactable and
  /// without pointer events, so UIButtonSound stays silent), then claims the key.
  void Update() override;
};
