// The level-completed screen (template: assets/prefabs/screens/LevelCompleted.json): the level
// number completed, Continue and Menu (also the back key).
// - LevelCompletedDataContext, its view-model (the binding paths and commands its widgets use);
// - LevelCompletedScreen, its wiring: its template, its types and what the game manager asks of it
//   (flow/game_manager_ports.h).
// The game manager fills it when it shows the screen and puts its reactions into the action
// slots (`On...`), which the commands run. One-shot commands empty their slot when they run it,
// so a second press does nothing until the manager fills the slot again; repeatable commands
// leave it in place.
#pragma once

#include <functional>
#include <string>

#include "flow/game_manager_ports.h"
#include "platform/binding/view_model.h"

class ComponentRegistry;
class GameObject;

class LevelCompletedDataContext : public ViewModel {
 public:
  static constexpr const char* ksPlayLabel = "PLAY";
  static constexpr const char* ksContinueLabel = "CONTINUE";

  Observable<int> currentLevelProperty;          // "CurrentLevel": the level number completed
  Observable<bool> playBtnClickableProperty;     // "PlayBtnClickable"
  Observable<std::string> playBtnLabelProperty;  // "PlayBtnLabel"
  Action OnContinue;                             // run once by "ContinueBtnClick"
  Action OnBackToMenu;                           // run once by "BackToMenuBtnClick"

  LevelCompletedDataContext();

  int CurrentLevel() const { return currentLevelProperty.value(); }
  void SetCurrentLevel(int level) { currentLevelProperty.SetValue(level); }
  bool PlayBtnClickable() const { return playBtnClickableProperty.value(); }
  void SetPlayBtnClickable(bool clickable) { playBtnClickableProperty.SetValue(clickable); }
  const std::string& PlayBtnLabel() const { return playBtnLabelProperty.value(); }
  void SetPlayBtnLabel(std::string label) { playBtnLabelProperty.SetValue(std::move(label)); }

  void ContinueBtnClick() { RunOneShot(OnContinue); }
  void BackToMenuBtnClick() { RunOneShot(OnBackToMenu); }
};

struct LevelCompletedScreen {
  static constexpr const char* ksTemplate = "screens/LevelCompleted";

  static void RegisterTypes(ComponentRegistry& registry);
  /// Fills the screen from the game manager's request (flow/game_manager_ports.h): the level
  /// number completed, the play button as Continue, and Continue and Menu (each runs once).
  static void Show(GameObject& screen, const ScreenRequest& request);
};
