// What the game manager asks of the screens, which sit above flow/: per screen, what it shows
// and which of the manager's reactions its buttons run; the fade overlay; moving the app to the
// background. The manager passes the screen's object (its authored m_*Menu field) and facts;
// it never sees a screen's view-model. The screens register one implementation
// (screens/screen_list.h) before the game runs; until then, and in tests that install none,
// every call does nothing (the menu's selection reads as level 1).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/binding/observable.h"

class GameObject;

/// What the game-over screen shows: the level failed and two heights in percent of its band.
struct GameOverFacts {
  int level = 0;          // the level number failed
  int heightReached = 0;  // in this attempt
  int bestHeight = 0;     // in the best attempt so far, this one included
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

  // ---- The privacy notice ----
  /// Gives the notice a fresh consent form with Cancel shown: `onAccepted` runs on Continue
  /// once all three toggles are on, `onCancel` on Cancel (and the back key).
  virtual void AskForConsent(GameObject& notice, Reaction onAccepted, Reaction onCancel) = 0;

  // ---- The tutorial notice, game over, level completed, the end card ----
  /// Continue runs `onContinue` (once).
  virtual void OfferTutorial(GameObject& notice, Reaction onContinue) = 0;
  /// Fills the screen; Retry and Menu run their reaction (once).
  virtual void ShowGameOver(GameObject& screen, const GameOverFacts& facts, Reaction onRetry,
                            Reaction onBackToMenu) = 0;
  /// Fills the screen with the level number completed; Continue and Menu run their reaction
  /// (once).
  virtual void ShowLevelCompleted(GameObject& screen, int level, Reaction onContinue,
                                  Reaction onBackToMenu) = 0;
  /// Menu runs `onBackToMenu` (once).
  virtual void ShowEndCard(GameObject& screen, Reaction onBackToMenu) = 0;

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
