// What the game manager asks of the screens, which sit above flow/: the main menu's selection
// and hide; for every other screen, what it shows and which of the manager's reactions its
// buttons run (one request for all, so a new screen needs nothing here); the fade overlay;
// moving the app to the background. The manager passes the screen's object (its authored m_*Menu
// field) and facts; it never sees a screen's view-model. The screens register one implementation
// (screens/screen_list.h) before the game runs; until then, and in tests that install none,
// every call does nothing (the menu's selection reads as level 1).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/binding/observable.h"

class GameObject;

/// What the game manager tells a screen it shows: the facts the screen shows and the manager's
/// reactions its buttons run. Each screen takes what it has a place for and leaves the rest.
struct ScreenRequest {
  using Reaction = std::function<void()>;

  int level = 0;          // the level number failed (game over) or completed (level completed)
  int heightReached = 0;  // game over: how far up the level's band, in percent, this attempt
  int bestHeight = 0;     // game over: the best attempt so far, this one included
  Reaction onContinue;    // Continue (once); the privacy notice: once all three are accepted
  Reaction onRetry;       // Retry (once)
  Reaction onBackToMenu;  // Menu (once), the privacy notice's Cancel; also the back key
};

class GameManagerPorts {
 public:
  using Reaction = std::function<void()>;

  virtual ~GameManagerPorts() = default;

  // ---- The main menu ----
  /// MainMenu.Hide() of the menu object: its hide animation, at whose end it deactivates.
  virtual void HideMainMenu(GameObject& mainMenu) = 0;
  /// The level number selected on the menu (1 … V); 1 when the menu has no view-model.
  virtual int SelectedLevel(GameObject& mainMenu) = 0;
  /// Selects level number `level` on the menu (clamped by the menu).
  virtual void SelectLevel(GameObject& mainMenu, int level) = 0;
  /// Runs `onChange` on every change of the menu's selection, while the result lives.
  virtual Subscription ListenToSelection(GameObject& mainMenu, Reaction onChange) = 0;

  // ---- Every other screen ----
  /// Fills `screen` (a screen object of the persistent scene, shown by the manager) with what
  /// `request` says, through the unit of the screen list named as the object is; a screen the
  /// list does not have is reported. The privacy notice gets a fresh consent form each time.
  virtual void ShowScreen(GameObject& screen, const ScreenRequest& request) = 0;

  // ---- The fade overlay and the host ----
  /// FadeToBlack.StartFading(onComplete) of the overlay object.
  virtual void StartFading(GameObject& overlay, Reaction onComplete) = 0;
  /// FadeToBlack.Hide() of the overlay object.
  virtual void HideFade(GameObject& overlay) = 0;
  /// GlobalBackKeyHandler.MoveTaskToBack().
  virtual void MoveTaskToBack() = 0;

  // ---- The level editor ----
  /// Opens a level file's text (or a level link) in the editor object; its saves also write
  /// `path` (empty: none). False, with `message` saying why, when it is not a level.
  virtual bool EditLevel(GameObject& /*editor*/, const std::string& /*text*/,
                         const std::string& /*path*/, std::string& message) {
    message = "this build has no level editor";
    return false;
  }

  /// The registered implementation, or one that does nothing. Never null.
  static GameManagerPorts& Get();
  /// Replaces the registered implementation (nullptr: back to doing nothing).
  static void Set(std::unique_ptr<GameManagerPorts> ports);
};
