// SoundEffects: the component of the sound-effect player object ("SfxPlayer"), created once
// from the settings' template and kept across scene changes. The first one becomes the
// Instance; a later one stays inert.
#pragma once

#include "platform/object.h"

class SoundEffects : public Component {
 public:
  /// The live sound-effect player, or nullptr.
  static SoundEffects* Instance() { return msInstance; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static SoundEffects* msInstance;  // non-owning
};
