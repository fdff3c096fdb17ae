// What the screens ask of the folders above screens/: whether the music can be heard, whether
// an advert covers the screen, and the sound-effect player. The app registers one
// implementation when it registers the game's types; until then, and in tests that install
// none, there is no music and no advert, and sounds go straight to the engine's sound-effect
// service.
#pragma once

#include <memory>
#include <string>

class ScreenPorts {
 public:
  virtual ~ScreenPorts() = default;

  /// A music controller exists and its music is not muted.
  virtual bool MusicAudible() = 0;
  /// AdProvider.IsShowingAd(): an advert is on screen.
  virtual bool IsShowingAd() = 0;
  /// Plays a sound id on the sound-effect player.
  virtual void PlaySfx(const std::string& id) = 0;

  /// The registered implementation, or the default described above. Never null.
  static ScreenPorts& Get();
  /// Replaces the registered implementation (nullptr: back to the default).
  static void Set(std::unique_ptr<ScreenPorts> ports);
};
