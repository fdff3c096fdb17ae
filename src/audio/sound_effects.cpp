#include "audio/sound_effects.h"

SoundEffects* SoundEffects::msInstance = nullptr;

void SoundEffects::Awake() {
  if (!msInstance) msInstance = this;
}

void SoundEffects::OnDestroy() {
  if (msInstance == this) msInstance = nullptr;
}
