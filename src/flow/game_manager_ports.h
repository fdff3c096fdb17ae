// What the game manager asks of the screens, which sit above flow/: the main menu's hide, the
// fade overlay and moving the app to the background. The screens register one implementation
// (screens/game_ports.h) before the game runs; until then, and in tests that install none,
// every call does nothing.
#pragma once

#include <functional>
#include <memory>

class GameObject;

class GameManagerPorts {
 public:
  virtual ~GameManagerPorts() = default;

  /// MainMenu.Hide() of the menu object: its hide animation, at whose end it deactivates.
  virtual void HideMainMenu(GameObject& mainMenu) = 0;
  /// FadeToBlack.StartFading(onComplete) of the overlay object.
  virtual void StartFading(GameObject& overlay, std::function<void()> onComplete) = 0;
  /// FadeToBlack.Hide() of the overlay object.
  virtual void HideFade(GameObject& overlay) = 0;
  /// GlobalBackKeyHandler.MoveTaskToBack().
  virtual void MoveTaskToBack() = 0;

  /// The registered implementation, or one that does nothing. Never null.
  static GameManagerPorts& Get();
  /// Replaces the registered implementation (nullptr: back to doing nothing).
  static void Set(std::unique_ptr<GameManagerPorts> ports);
};
