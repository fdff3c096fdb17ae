// What the game manager asks of the folders above flow/: the screens (main menu, fade overlay,
// back key), the music, the advert and analytics wrappers and the sound-effect player. The app
// registers one implementation when it registers the game's types; until then, and in tests
// that install none, every call does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/services.h"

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
  /// MusicController.ResumeMusic().
  virtual void ResumeMusic() = 0;
  /// AdProvider.ShowVideoAd().
  virtual void ShowVideoAd() = 0;
  /// AnalyticsProvider.LogEvent(name, data).
  virtual void LogEvent(const std::string& name, const EventParams& data) = 0;
  /// Plays a sound id on the sound-effect player.
  virtual void PlaySfx(const std::string& id) = 0;

  /// The registered implementation, or one that does nothing. Never null.
  static GameManagerPorts& Get();
  /// Replaces the registered implementation (nullptr: back to doing nothing).
  static void Set(std::unique_ptr<GameManagerPorts> ports);
};
