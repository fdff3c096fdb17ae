/*
 * Passes sound ids to the engine's sound-effect service while an instance lives; the first
 * component to wake holds msInstance, and destroying a later one leaves it untouched.
 */
#include "audio/sound_effects.h"

#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/services/services.h"

SoundEffects* SoundEffects::msInstance =
    (EngineLocals::Register(SoundEffects::msInstance), nullptr);

void SoundEffects::Play(const std::string& id) {
  if (!msInstance || id.empty()) return;
  msInstance->gameObject()->engine().services().sfx().Play(id);
}

void SoundEffects::Awake() {
  if (!msInstance) msInstance = this;
}

void SoundEffects::OnDestroy() {
  if (msInstance == this) msInstance = nullptr;
}
