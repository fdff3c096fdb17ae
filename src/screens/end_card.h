// The end card (template: assets/prefabs/screens/EndCard.json): shown instead of a next level
// once the last playable level is completed, with Menu (also the back key).
// - EndCardDataContext, its view-model (the binding paths and commands its widgets use);
// - EndCardScreen, its wiring: its template, its types and what the game manager asks of it
//   (flow/game_manager_ports.h).
// The game manager fills it when it shows the screen and puts its reactions into the action
// slots (`On...`), which the commands run. One-shot commands empty their slot when they run it,
// so a second press does nothing until the manager fills the slot again; repeatable commands
// leave it in place.
#pragma once

#include "flow/game_manager_ports.h"
#include "platform/binding/view_model.h"

class ComponentRegistry;
class GameObject;

class EndCardDataContext : public ViewModel {
 public:
  Action OnBackToMenu;  // run once by "BackToMenuBtnClick"

  EndCardDataContext();

  void BackToMenuBtnClick() { RunOneShot(OnBackToMenu); }
};

struct EndCardScreen {
  static constexpr const char* ksTemplate = "screens/EndCard";

  static void RegisterTypes(ComponentRegistry& registry);
  /// Fills the screen from the game manager's request (flow/game_manager_ports.h): Menu (runs
  /// once).
  static void Show(GameObject& screen, const ScreenRequest& request);
};
