// SoundEffects: the component of the sound-effect player object ("SfxPlayer"), created once
// from the settings' template and kept across scene changes. Sounds are played by id through
// the engine's sound-effect service while a player object exists. The first one becomes the
// Instance; a later one stays inert.
#pragma once

#include <string>

#include "platform/core/object.h"

class SoundEffects : public Component {
 public:
  /// The live sound-effect player, or nullptr.
  static SoundEffects* Instance() { return msInstance; }

  /// Plays the sound `id`; nothing when no sound-effect player exists or `id` is empty.
  static void Play(const std::string& id);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static SoundEffects* msInstance;  // non-owning
};
