// The settings asset, or the settings' defaults when the asset is missing or broken (the
// resource loader has logged why), so that a ball or a level never runs without a play width
// or a level numbering.
#pragma once

#include "session/game_settings.h"

inline const GameSettings& SettingsOrDefaults() {
  if (const GameSettings* settings = GameSettings::Instance()) return *settings;
  static const GameSettings defaults;
  return defaults;
}
