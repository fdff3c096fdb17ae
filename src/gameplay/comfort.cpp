#include "gameplay/comfort.h"

#include "audio/audio_settings_button.h"
#include "platform/engine.h"
#include "platform/services/services.h"
#include "platform/store/store.h"

namespace Comfort {

// Either source is enough: a stored 0 does not override the system's wish for reduced motion.
bool ReducedMotion(Engine& engine) {
  return engine.store().GetInt(ksReducedMotionKey, 0) == 1 ||
         engine.services().host().PrefersReducedMotion();
}

// Muted states other than 2 leave vibration on, as does a missing key, which reads as 0.
bool VibrationOn(Engine& engine) {
  constexpr int kAllSoundOff = 2;
  return engine.store().GetInt(AudioSettingsButton::ksMutedStateKey, 0) != kAllSoundOff &&
         !ReducedMotion(engine);
}

bool GhostOn(Engine& engine) {
  return engine.store().GetInt(ksGhostKey, 1) != 0;
}

}  // namespace Comfort
