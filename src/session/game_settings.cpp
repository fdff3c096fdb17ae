/*
 * Loads and checks the game's settings and answers questions derived from them, such as a level's
 * chapter or the number of levels. Instance loads the asset on demand, and OnLoaded publishes the
 * object and hands its simulation step to the engine. SpawnSfxPlayer relies on references that
 * expire with the objects it made to decide what to create again.
 */
#include "session/game_settings.h"

#include <limits>

#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/scene/scene_singleton.h"
#include "session/level_numbering.h"

GameSettings* GameSettings::msInstance =
    (EngineLocals::Register(GameSettings::msInstance), nullptr);

void ReadValue(const nlohmann::json& j, LevelSceneStart& out, ReadContext& ctx) {
  int index = out.index;
  // Comparing the error count before and after shows whether the plain integer read failed. In
  // that case it has already reported the error, and out keeps its earlier value.
  const size_t errors = ctx.errors().size();
  ReadValue(j, index, ctx);
  if (ctx.errors().size() != errors) return;
  // Without a build list (a tool's engine) only the lower bound is known.
  Engine* engine = Engine::CurrentOrNull();
  const int scenes = engine ? engine->scenes().sceneCountInBuildSettings() : 0;
  // In a build of 10 scenes, 1 to 9 pass; 0 and 10 are reported and leave out unchanged.
  if (index >= 1 && (scenes == 0 || index < scenes)) {
    out.index = index;
    return;
  }
  // Index 0 of the build is the persistent scene; the levels follow it.
  ctx.OutOfRange("a level scene's build index in build.json", j, 1,
                 scenes > 0 ? scenes - 1 : std::numeric_limits<int>::max());
}

GameSettings::~GameSettings() {
  // Another settings object may have become the instance since, so only the current one clears the
  // pointer.
  if (msInstance == this) msInstance = nullptr;
}

void GameSettings::DescribeFields(FieldTable<GameSettings>& t) {
  t.Add("m_DefaultWallMaterial", &GameSettings::m_DefaultWallMaterial)
      .Add("m_BouncingWallMaterial", &GameSettings::m_BouncingWallMaterial)
      .Add("m_DefaultWallWidth", &GameSettings::m_DefaultWallWidth)
      .Range(0, 1024)
      .Add("m_LevelWidth", &GameSettings::m_LevelWidth)
      .Range(0.01, 1e5)
      .Add("m_SimulationStep", &GameSettings::m_SimulationStep)
      .Range(0.001, 0.1)
      .Add("m_PlayerPrefab", &GameSettings::m_PlayerPrefab)
      .Add("m_CameraPrefab", &GameSettings::m_CameraPrefab)
      .Add("m_StartModulePrefab", &GameSettings::m_StartModulePrefab)
      .Add("m_SfxPlayerPrefab", &GameSettings::m_SfxPlayerPrefab)
      .Add("m_MusicControllerPrefab", &GameSettings::m_MusicControllerPrefab)
      .Add("m_LevelSceneStartIdx", &GameSettings::m_LevelSceneStartIdx)
      .Add("m_GameMusicAudioId", &GameSettings::m_GameMusicAudioId)
      .Add("m_PrivacyPolicyUrl", &GameSettings::m_PrivacyPolicyUrl)
      .Add("m_DevelopmentBuild", &GameSettings::m_DevelopmentBuild)
      .Add("m_ChapterFirstLevels", &GameSettings::m_ChapterFirstLevels)
      .Range(1, 100000)
      .Add("m_ChapterColors", &GameSettings::m_ChapterColors)
      .Add("m_FirstEditionLevels", &GameSettings::m_FirstEditionLevels)
      .Range(1, 100000);
}

int GameSettings::ChapterOfLevel(int levelNumber) const {
  int chapter = 0;
  // The loop does not stop at the first match: the last one wins, which is why the list must rise.
  // With first levels 1, 11 and 21, level 15 matches the first two and gives chapter 2.
  for (size_t i = 0; i < m_ChapterFirstLevels.size(); ++i)
    if (m_ChapterFirstLevels[i] <= levelNumber) chapter = static_cast<int>(i) + 1;
  return chapter;
}

Color GameSettings::chapterColor(int chapter) const {
  // Testing for values below 1 first keeps a negative chapter from turning into a huge index in
  // the cast.
  if (chapter < 1 || static_cast<size_t>(chapter) > m_ChapterColors.size())
    return {1.0f, 1.0f, 1.0f, 1.0f};
  return m_ChapterColors[static_cast<size_t>(chapter) - 1];
}

GameSettings* GameSettings::Instance() {
  // A failed load leaves the pointer null, so the next call tries again.
  if (!msInstance) msInstance = Resources::Load<GameSettings>("Game");
  return msInstance;
}

void GameSettings::OnLoaded() {
  msInstance = this;
  // The game steps by the settings' step from here on.
  if (Engine* engine = Engine::CurrentOrNull()) engine->SetSimulationStep(m_SimulationStep);
}

int GameSettings::numLevels() const {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return 0;
  // The shared object's start index takes precedence; this object's own serves only when no shared
  // settings can be loaded.
  const GameSettings* shared = Instance();
  const int start = (shared ? shared : this)->levelSceneStartIdx();
  return LevelNumbering::NumLevels(engine->scenes().sceneCountInBuildSettings(), start);
}

void GameSettings::SpawnSfxPlayer() {
  Engine& engine = Engine::Current();

  // The music controller, unless the one made earlier still runs. Its component keeps one
  // instance for the whole run, so a copy made beside another controller removes itself.
  if (!mMusicController.get()) {
    // A missing music template is logged but does not end the function; the sound-effect player
    // below is still made.
    if (!m_MusicControllerPrefab) {
      engine.log().Error(
          "GameSettings: resources/Game.json: m_MusicControllerPrefab is not set; no music");
    } else if (GameObject* music = engine.Instantiate(*m_MusicControllerPrefab, {}, 0.0f)) {
      music->SetName("MusicController");
      // Whichever component is returned serves merely as a sign that the object lives.
      mMusicController = music->GetComponent<Component>();
    }
  }

  // The sound-effect player, when its template is set and the one made earlier is gone.
  if (mSfxPlayer.get() || !m_SfxPlayerPrefab) return;
  GameObject* sfx = engine.Instantiate(*m_SfxPlayerPrefab, {}, 0.0f);
  if (!sfx) return;
  sfx->SetName("SfxPlayer");
  // Without this the player would go with the scene that was loaded when it was made.
  DontDestroyOnLoad(sfx);
  mSfxPlayer = sfx->GetComponent<Component>();
  if (!mSfxPlayer.get()) {
    engine.log().Error("GameSettings: template \"" + m_SfxPlayerPrefab->name() + "\" (" +
                       m_SfxPlayerPrefab->file() + ") has no components; no sound effects");
  }
}
