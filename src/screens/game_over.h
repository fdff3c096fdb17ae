// The game-over screen (template: assets/prefabs/screens/GameOver.json): the level number
// failed, the height reached and the best height, Retry and Menu (also the back key).
// - GameOverDataContext, its view-model (the binding paths and commands its widgets use);
// - GameOverScreen, its wiring: its template, its types and what the game manager asks of it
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

class GameOverDataContext : public ViewModel {
 public:
  Observable<int> currentLevelProperty;  // "CurrentLevel": the level number failed
  // How far up the level's band the ball got, in percent (0 … 100): in this attempt
  // ("HeightReached") and in the best attempt so far ("BestHeight").
  Observable<int> heightReachedProperty;
  Observable<int> bestHeightProperty;
  Action OnRetry;       // run once by "RetryBtnClick"
  Action OnBackToMenu;  // run once by "BackToMenuBtnClick"

  GameOverDataContext();

  int CurrentLevel() const { return currentLevelProperty.value(); }
  void SetCurrentLevel(int level) { currentLevelProperty.SetValue(level); }
  int HeightReached() const { return heightReachedProperty.value(); }
  void SetHeightReached(int percent) { heightReachedProperty.SetValue(percent); }
  int BestHeight() const { return bestHeightProperty.value(); }
  void SetBestHeight(int percent) { bestHeightProperty.SetValue(percent); }

  void RetryBtnClick() { RunOneShot(OnRetry); }
  void BackToMenuBtnClick() { RunOneShot(OnBackToMenu); }
};

struct GameOverScreen {
  static constexpr const char* ksTemplate = "screens/GameOver";

  static void RegisterTypes(ComponentRegistry& registry);
  /// Fills the screen from the game manager's request (flow/game_manager_ports.h): the level
  /// number, the two heights, and Retry and Menu (each runs once).
  static void Show(GameObject& screen, const ScreenRequest& request);
};
