#include "app/game_types.h"

#include "audio/audio_settings_button.h"
#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "flow/game_manager.h"
#include "flow/screen_data_contexts.h"
#include "gameplay/death_piece.h"
#include "gameplay/game_camera.h"
#include "gameplay/goal.h"
#include "gameplay/level.h"
#include "gameplay/obstacle.h"
#include "gameplay/player.h"
#include "platform/scene/fields.h"
#include "screens/editor_screen.h"
#include "screens/editor_view.h"
#include "screens/fade_to_black.h"
#include "screens/global_back_key_handler.h"
#include "screens/main_menu.h"
#include "screens/start_game_button.h"
#include "screens/ui_back_key_handler.h"
#include "screens/ui_button_sound.h"
#include "screens/ui_level_scroll_panel.h"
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
  // View-models, created by the screens' holders.
  registry.Register<MainMenuDataContext>("MainMenuDataContext");
  registry.Register<LevelCompletedDataContext>("LevelCompletedDataContext");
  registry.Register<GameOverDataContext>("GameOverDataContext");
  registry.Register<TutorialNoticeDataContext>("TutorialNoticeDataContext");
  registry.Register<PrivacyNoticeDataContext>("PrivacyNoticeDataContext");
  registry.Register<EndCardDataContext>("EndCardDataContext");
  // Components, one line each.
  registry.Register<Wall>("Wall");
  registry.Register<WallPart>("WallPart");
  registry.Register<Level>("Level");
  registry.Register<DeathPiece>("DeathPiece");
  registry.Register<Goal>("Goal");
  registry.Register<Obstacle>("Obstacle");
  registry.Register<Player>("Player");
  registry.Register<GameCamera>("GameCamera");
  registry.Register<GameSession>("GameSession");
  registry.Register<GameManager>("GameManager");
  registry.Register<MusicController>("MusicController");
  registry.Register<AudioSettingsButton>("AudioSettingsButton");
  registry.Register<SoundEffects>("SoundEffects");
  registry.Register<AdProvider>("AdProvider");
  registry.Register<MainMenu>("MainMenu");
  registry.Register<UILevelScrollPanel>("UILevelScrollPanel");
  registry.Register<GlobalBackKeyHandler>("GlobalBackKeyHandler");
  registry.Register<UIBackKeyHandler>("UIBackKeyHandler");
  registry.Register<UIButtonSound>("UIButtonSound");
  registry.Register<FadeToBlack>("FadeToBlack");
  registry.Register<StartGameButton>("StartGameButton");
  registry.Register<HouseAdvertScreen>("HouseAdvertScreen");
  registry.Register<EditorScreen>("EditorScreen");
  registry.Register<EditorView>("EditorView");
  registry.Register<OpenEditorButton>("OpenEditorButton");
}
