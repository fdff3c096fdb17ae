/*
 * Gives access to the shared settings asset, derives the level count from the build's scene list
 * and spawns the audio objects. The asset is loaded on first use and registers itself when loaded,
 * so code can reach it through Instance() without holding a reference. Counting levels and
 * spawning audio both need a current engine; the count falls back to 0 without one.
 */
#include "flow/game_settings.h"

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "flow/keep_alive.h"
#include "flow/level_numbering.h"
#include "platform/engine.h"
#include "platform/front_doors.h"

GameSettings* GameSettings::msInstance = nullptr;

GameSettings::~GameSettings() {
  // Another asset may have registered since, and its pointer must survive this destructor.
  if (msInstance == this) msInstance = nullptr;
}

void GameSettings::DescribeFields(FieldTable<GameSettings>& t) {
  t.Add("m_DefaultWallMaterial", &GameSettings::m_DefaultWallMaterial)
      .Add("m_BouncingWallMaterial", &GameSettings::m_BouncingWallMaterial)
      .Add("m_DefaultWallWidth", &GameSettings::m_DefaultWallWidth)
      .Add("m_LevelWidth", &GameSettings::m_LevelWidth)
      .Add("m_PlayerPrefab", &GameSettings::m_PlayerPrefab)
      .Add("m_CameraPrefab", &GameSettings::m_CameraPrefab)
      .Add("m_StartModulePrefab", &GameSettings::m_StartModulePrefab)
      .Add("m_SfxPlayerPrefab", &GameSettings::m_SfxPlayerPrefab)
      .Add("m_MusicControllerPrefab", &GameSettings::m_MusicControllerPrefab)
      .Add("m_LevelSceneStartIdx", &GameSettings::m_LevelSceneStartIdx)
      .Add("m_GameMusicAudioId", &GameSettings::m_GameMusicAudioId)
      .Add("m_PrivacyPolicyUrl", &GameSettings::m_PrivacyPolicyUrl)
      .Add("m_DevelopmentBuild", &GameSettings::m_DevelopmentBuild);
}

GameSettings* GameSettings::Instance() {
  // A load that yields null is not remembered, so the next call tries again.
  if (!msInstance) msInstance = Resources::Load<GameSettings>("Game");
  return msInstance;
}

void GameSettings::OnLoaded() {
  // The asset loaded last wins, even over one already registered.
  msInstance = this;
}

int GameSettings::numLevels() const {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return 0;
  const GameSettings* shared = Instance();
  // The shared asset's start index takes precedence, so a second settings object reports the same
  // count; its own index serves only when no shared asset loads.
  const int start = shared ? shared->m_LevelSceneStartIdx : m_LevelSceneStartIdx;
  return LevelNumbering::NumLevels(engine->scenes().sceneCountInBuildSettings(), start);
}

void GameSettings::SpawnSfxPlayer() {
  Engine& engine = Engine::Current();

  // The music controller, unless one runs already.
  if (!MusicController::Instance()) {
    if (!m_MusicControllerPrefab) {
      engine.log().Error("GameSettings: m_MusicControllerPrefab is not set; no music");
    } else if (GameObject* music = engine.Instantiate(*m_MusicControllerPrefab, {}, 0.0f)) {
      music->SetName("MusicController");
    }
  }

  // The sound-effect player, when its template is set and none exists yet.
  if (SoundEffects::Instance() || !m_SfxPlayerPrefab) return;
  GameObject* sfx = engine.Instantiate(*m_SfxPlayerPrefab, {}, 0.0f);
  if (!sfx) return;
  sfx->SetName("SfxPlayer");
  // Needed because the player is spawned into the current scene and would go with it at the next
  // scene change.
  KeepAcrossScenes(*sfx);
  if (!sfx->GetComponent<SoundEffects>()) {
    engine.log().Error("GameSettings: template \"" + m_SfxPlayerPrefab->name() +
                       "\" has no SoundEffects component");
  }
}
