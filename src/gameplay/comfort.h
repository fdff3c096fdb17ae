// The player's comfort settings: reduced motion (no screen shake, no flashes, no vibration),
// vibration, and the ghost of the best attempt. Reduced motion is on when the system asks for
// it (the page's prefers-reduced-motion) or when the store says so ("ReducedMotion": 1, the
// desktop's setting); vibration is off under reduced motion and when all sound is off
// ("MutedState" 2); the ghost shows unless the store's "Ghost" is 0.
#pragma once

class Engine;

namespace Comfort {

inline constexpr const char* ksReducedMotionKey = "ReducedMotion";
inline constexpr const char* ksGhostKey = "Ghost";

bool ReducedMotion(Engine& engine);
bool VibrationOn(Engine& engine);
bool GhostOn(Engine& engine);

}  // namespace Comfort
