// The tutorial notice (template: assets/prefabs/screens/TutorialNotice.json): shown before the
// first level's first attempt, how to play, and Continue.
// - TutorialNoticeDataContext, its view-model (the binding paths and commands its widgets use);
// - TutorialNoticeScreen, its wiring: its template, its types and what the game manager asks of it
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

class TutorialNoticeDataContext : public ViewModel {
 public:
  Action OnContinue;    // run once by "ContinueBtnClick"
  Action OnBackToMenu;  // run, and kept, by "BackToMenuBtnClick"; the game wires nothing here

  TutorialNoticeDataContext();

  void ContinueBtnClick() { RunOneShot(OnContinue); }
  void BackToMenuBtnClick() { RunRepeatable(OnBackToMenu); }
};

struct TutorialNoticeScreen {
  static constexpr const char* ksTemplate = "screens/TutorialNotice";

  static void RegisterTypes(ComponentRegistry& registry);
  /// Fills the screen from the game manager's request (flow/game_manager_ports.h): Continue
  /// (runs once).
  static void Show(GameObject& screen, const ScreenRequest& request);
};
