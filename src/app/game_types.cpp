/*
 * Fills the registry it is given with the game's resource and component types, each as a template
 * argument paired with a name string. The screens' types go into the same registry through
 * RegisterScreenTypes, called partway through. It keeps no state of its own.
 */
#include "app/game_types.h"

#include "audio/audio_settings_button.h"
#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "flow/game_manager.h"
#include "gameplay/ball_feel.h"
#include "gameplay/death_piece.h"
#include "gameplay/game_camera.h"
#include "gameplay/ghost_ball.h"
#include "gameplay/goal.h"
#include "gameplay/level.h"
#include "gameplay/obstacle.h"
#include "gameplay/player.h"
#include "platform/scene/fields.h"
#include "screens/screen_list.h"
#include "services/ad_provider.h"
#include "services/house_advert_screen.h"
#include "session/game_session.h"
#include "session/game_settings.h"
#include "session/player_state.h"
#include "walls/wall.h"
#include "walls/wall_part.h"

void RegisterGameTypes(ComponentRegistry& registry) {
  // Resources.
  registry.Register<GameSettings>("GameSettings");
  registry.Register<PlayerState>("PlayerState");
  // The screens: their view-models (created by their holders) and behaviours.
  RegisterScreenTypes(registry);
  // Components, one line each.
  registry.Register<Wall>("Wall");
  // The string is independent of the template argument: renaming a class leaves its registered
  // name as it was, and changing the string changes the name even though the class stays the same.
  // In every call here the two are spelled alike. A new component needs its header included above
  // and a line of its own here.
  registry.Register<WallPart>("WallPart");
  registry.Register<Level>("Level");
  registry.Register<DeathPiece>("DeathPiece");
  registry.Register<Goal>("Goal");
  registry.Register<Obstacle>("Obstacle");
  registry.Register<Player>("Player");
  registry.Register<BallFeel>("BallFeel");
  registry.Register<GhostBall>("GhostBall");
  registry.Register<GameCamera>("GameCamera");
  registry.Register<GameSession>("GameSession");
  registry.Register<GameManager>("GameManager");
  registry.Register<MusicController>("MusicController");
  registry.Register<AudioSettingsButton>("AudioSettingsButton");
  registry.Register<SoundEffects>("SoundEffects");
  registry.Register<AdProvider>("AdProvider");
  registry.Register<HouseAdvertScreen>("HouseAdvertScreen");
}
