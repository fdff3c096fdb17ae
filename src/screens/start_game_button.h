// StartGameButton: put on the main menu's play button; a click (a tap, the gamepad's A, or the
// back key's press) calls GameManager.OnStartGameBtn(). The play button is not a command of
// the menu's view-model, so this is its one link to the game manager.
#pragma once

#include "platform/binding/observable.h"
#include "platform/core/object.h"

class StartGameButton : public Component {
 protected:
  void OnEnable() override;
  void OnDisable() override { mClicked.Reset(); }

 private:
  Subscription mClicked;
};
