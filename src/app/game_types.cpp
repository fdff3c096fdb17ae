#include "app/game_types.h"

#include "audio/audio_settings_button.h"
#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "session/game_session.h"
#include "session/game_settings.h"
#include "session/player_state.h"
#include "gameplay/game_camera.h"
#include "gameplay/goal.h"
#include "gameplay/level.h"
#include "gameplay/obstacle.h"
#include "gameplay/player.h"
#include "platform/scene/fields.h"
#include "services/ad_provider.h"
#include "walls/wall.h"
#include "walls/wall_part.h"

void RegisterGameTypes(ComponentRegistry& registry) {
  // Resources.
  registry.Register<GameSettings>("GameSettings");
  registry.Register<PlayerState>("PlayerState");
  // Components, one line each.
  registry.Register<Wall>("Wall");
  registry.Register<WallPart>("WallPart");
  registry.Register<Level>("Level");
  registry.Register<Goal>("Goal");
  registry.Register<Obstacle>("Obstacle");
  registry.Register<Player>("Player");
  registry.Register<GameCamera>("GameCamera");
  registry.Register<GameSession>("GameSession");
  registry.Register<MusicController>("MusicController");
  registry.Register<AudioSettingsButton>("AudioSettingsButton");
  registry.Register<SoundEffects>("SoundEffects");
  registry.Register<AdProvider>("AdProvider");
}
