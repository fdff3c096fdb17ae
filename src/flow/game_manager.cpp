#include "flow/game_manager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "flow/game_manager_ports.h"
#include "flow/screen_data_contexts.h"
#include "gameplay/game_camera.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/binding/view_model_holder.h"
#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/scene/loader.h"
#include "platform/scene/scene_singleton.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "services/ad_provider.h"
#include "services/analytics_provider.h"
#include "session/game_settings.h"
#include "session/player_state.h"
#include "session/settings_or_defaults.h"
#include "walls/wall.h"

GameManager* GameManager::msInstance = (EngineLocals::Register(GameManager::msInstance), nullptr);

namespace {

/// The view-model of type T held by a screen object's holder, or nullptr.
template <class T>
T* ViewModelOf(GameObject* screen) {
  if (!screen) return nullptr;
  auto* holder = screen->GetComponent<ViewModelHolder>();
  return holder ? holder->GetViewModel<T>() : nullptr;
}

void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

int NumLevels() {
  const GameSettings* settings = GameSettings::Instance();
  return settings ? settings->numLevels() : 0;
}

int NumVisibleLevels() {
  const PlayerState* state = PlayerState::Instance();
  return state ? state->numVisibleLevels() : 0;
}

/// Whether `scene` is still one of the loaded scenes (a handle that has not been unloaded).
bool IsLoaded(SceneManager& scenes, const Scene* scene) {
  if (!scene) return false;
  for (const Scene* s : scenes.loadedScenes())
    if (s == scene) return true;
  return false;
}

}  // namespace

GameManager::GameManager() = default;

GameManager::~GameManager() = default;

void GameManager::DescribeFields(FieldTable<GameManager>& t) {
  t.Add("m_GameCamera", &GameManager::m_GameCamera)
      .Add("m_MainMenu", &GameManager::m_MainMenu)
      .Add("m_LevelCompletedMenu", &GameManager::m_LevelCompletedMenu)
      .Add("m_GameOverMenu", &GameManager::m_GameOverMenu)
      .Add("m_TutorialNoticeMenu", &GameManager::m_TutorialNoticeMenu)
      .Add("m_PrivacyNoticeMenu", &GameManager::m_PrivacyNoticeMenu)
      .Add("m_EndCardMenu", &GameManager::m_EndCardMenu)
      .Add("m_FadeToBlack", &GameManager::m_FadeToBlack)
      .Add("m_Editor", &GameManager::m_Editor);
}

// ---- Creation and the first frame -----------------------------------------------------------

void GameManager::Awake() {
  // 1.-2. One manager per run; it outlives the level scenes.
  if (!ClaimSceneSingleton(msInstance, *this)) return;
  GameManagerLink::Register(*this);

  // 3. Only the main menu shows.
  SetActive(m_MainMenu, true);
  for (GameObject* o : {m_GameOverMenu, m_LevelCompletedMenu, m_FadeToBlack, m_TutorialNoticeMenu,
                        m_PrivacyNoticeMenu, m_EndCardMenu, m_Editor})
    SetActive(o, false);

  // 4. The camera, the screens and the overlay survive level changes.
  if (m_GameCamera) DontDestroyOnLoad(m_GameCamera->gameObject());
  for (GameObject* o : {m_MainMenu, m_LevelCompletedMenu, m_GameOverMenu, m_TutorialNoticeMenu,
                        m_PrivacyNoticeMenu, m_FadeToBlack, m_EndCardMenu, m_Editor})
    if (o) DontDestroyOnLoad(o);

  // 5. Finished level loads.
  mSceneLoadedToken = gameObject()->engine().scenes().AddSceneLoadedListener(
      [this](Scene& scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });

  // 6. The social SDK; this one initialises synchronously, so the completion runs at once.
  SocialSdk& social = gameObject()->engine().services().social();
  if (social.IsInitialized()) {
    social.Activate();
  } else {
    social.Initialize();
    InitCallback();
  }
}

void GameManager::InitCallback() {
  SocialSdk& social = gameObject()->engine().services().social();
  if (social.IsInitialized()) {
    social.Activate();
    Debug::Log("GameManager: social SDK initialised");
  } else {
    Debug::LogWarning("GameManager: social SDK failed to initialise");
  }
}

void GameManager::Start() {
  if (msInstance != this) return;

  // 2.-3. The menu's selection is loaded behind it, now and on every change.
  SwitchLevel(SelectedLevelOfMenu() - 1);
  if (MainMenuDataContext* menu = MainMenuModel())
    mSelectionListener = menu->AddListener(MainMenuDataContext::ksSelectedLevelPath,
                                           [this] { SwitchLevel(SelectedLevelOfMenu() - 1); });

  // 4. Audio players and music.
  if (GameSettings* settings = GameSettings::Instance()) settings->SpawnSfxPlayer();
  MusicController::ResumeMusic();

  // 5. Consent first, when none is stored.
  const char* screenName = "main";
  if (gameObject()->engine().store().GetInt(ksConsentAcceptedKey, 0) == 0) {
    mPrivacyNotice = std::make_shared<PrivacyNoticeDataContext>();
    mPrivacyNotice->OnContinue = [this] { OnConsentContinue(); };
    mPrivacyNotice->SetCancelBtnVisible(true);
    mPrivacyNotice->OnBackToMenu = [] { GameManagerPorts::Get().MoveTaskToBack(); };
    if (m_PrivacyNoticeMenu)
      if (auto* holder = m_PrivacyNoticeMenu->GetComponent<ViewModelHolder>())
        holder->SetViewModel(mPrivacyNotice);
    SetActive(m_MainMenu, false);
    SetActive(m_PrivacyNoticeMenu, true);
    screenName = "privacy_policy";
  }
  // 6.
  SendScreenVisit(screenName);
}

void GameManager::OnConsentContinue() {
  if (!mPrivacyNotice || !mPrivacyNotice->AllAccepted()) return;
  SetActive(m_PrivacyNoticeMenu, false);
  SetActive(m_MainMenu, true);
  for (const char* key :
       {ksConsentAcceptedKey, ksConsentAgreedKey, ksConsentAgeKey, ksConsentDataKey})
    gameObject()->engine().store().SetInt(key, 1);
  gameObject()->engine().store().SetString(
      ksConsentTimeKey, FormatConsentTime(gameObject()->engine().services().host().UtcNow()));
  gameObject()->engine().store().Save();
  SendScreenVisit("main");
}

std::string GameManager::FormatConsentTime(std::chrono::system_clock::time_point utc) {
  const std::time_t t = std::chrono::system_clock::to_time_t(utc);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];  // room for any int fields, so the format cannot truncate
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

void GameManager::SendScreenVisit(const char* screenName) {
  AnalyticsProvider::LogEvent("screen_visit", EventParams{{"screen_name", screenName}});
}

// ---- Level loading -----------------------------------------------------------------------------

void GameManager::SwitchLevel(int index) {
  if (!mPaused) return;
  if (mLoadGameSceneOp) {
    mLoadingQueued = true;
    return;
  }
  int a = std::max(index, 0);
  if (a > NumVisibleLevels() - 1) a = NumVisibleLevels() - 1;
  if (a == mSelectedLevelIdx) return;

  SceneManager& scenes = gameObject()->engine().scenes();
  if (IsLoaded(scenes, mLoadedGameScene)) scenes.UnloadSceneAsync(mLoadedGameScene);
  mLoadedGameScene = nullptr;

  mSelectedLevelIdx = a;
  mLoadingGameSceneIdx = SettingsOrDefaults().levelSceneStartIdx() + a;
  mLoadGameSceneOp = scenes.LoadSceneAsync(mLoadingGameSceneIdx, LoadSceneMode::Additive);
}

void GameManager::Update() {
  if (const Player* ball = Player::Active(); ball && !mPaused)
    mHighestBallY = std::max(mHighestBallY, ball->transform().position().y);
  if (mLoadGameSceneOp &&
      (mLoadGameSceneOp->failed() || (mLoadGameSceneOp->isDone() && mLoadedSceneHasNoLevel))) {
    OnLevelLoadFailed();
    return;
  }
  if (!mLoadGameSceneOp || !mLoadGameSceneOp->isDone() || !Level::Active()) return;
  mLoadGameSceneOp.reset();
  if (mStartQueued) {
    StartGame();
    return;
  }
  if (mLoadingQueued) SwitchLevel(SelectedLevelOfMenu() - 1);
}

void GameManager::OnLevelLoadFailed() {
  // The scene manager (or OnSceneLoaded) has logged what is wrong. The load is given up so that the
  // menu can load another level; a start that waited for it returns to the menu instead of staying
  // black.
  // A scene without a Level stays the one in use, so that the next switch unloads it.
  mLoadGameSceneOp.reset();
  mLoadedSceneHasNoLevel = false;
  if (mLevelFileEnd) {
    FinishLevelFile(false);
    return;
  }
  if (mStartQueued) {
    mStartQueued = false;
    ShowMainMenu();
  }
}

void GameManager::OnSceneLoaded(Scene& scene, LoadSceneMode mode) {
  if (mode != LoadSceneMode::Additive) return;
  if (mLoadingFile.empty() ? scene.buildIndex() != mLoadingGameSceneIdx
                           : scene.path() != mLoadingFile)
    return;
  mLoadedGameScene = &scene;
  const std::vector<GameObject*> roots = scene.GetRootGameObjects();
  Level* level = nullptr;
  for (GameObject* root : roots)
    if ((level = root->GetComponent<Level>())) break;
  if (!level) {
    Debug::LogContentError("GameManager: the level scene " + scene.path() + " (build index " +
                           std::to_string(scene.buildIndex()) +
                           ") has no Level object; it is not played");
    mLoadedSceneHasNoLevel = true;
    return;
  }
  level->LinkRootObjects(roots);
  SetCameraToStartPos(*level);
}

void GameManager::SetCameraToStartPos(Level& level) {
  const GameSettings* settings = GameSettings::Instance();
  if (!settings || !settings->playerPrefab()) return;
  if (!mPlayerTemplate) {
    // The template's values without a live ball: built, never woken, never in a scene.
    std::vector<LoadError> errors;
    const ObjectSource source{settings->playerPrefab()->document(),
                              &settings->playerPrefab()->data(), settings->playerPrefab()->file()};
    mPlayerTemplate = SceneLoader(gameObject()->host()).BuildObject(source, errors);
    if (!mPlayerTemplate) {
      Debug::LogError("LOAD: " + FormatErrors(errors));
      return;
    }
  }
  if (const Player* ball = mPlayerTemplate->GetComponent<Player>())
    ball->SetCameraToStartPos(&level, m_GameCamera);
}

// ---- Play ------------------------------------------------------------------------------------

void GameManager::OnStartGameBtn() {
  const Level* level = Level::Active();
  if (!level || level->isDummy()) return;
  // While the menu's new selection loads, the level still active is the one going away: a ball
  // started now would vanish with it and leave play running without a ball.
  if (mLoadGameSceneOp) return;
  StartGame();
  SoundEffects::Play(ksPlayButtonSfx);
}

void GameManager::StartGame() {
  mStartQueued = false;
  if (!Level::Active()) return;
  // A level file from the editor: straight into play, the editor already out of the way.
  if (mLevelFileEnd) {
    StartPlay();
    return;
  }
  const PlayerState* state = PlayerState::Instance();
  const bool tutorial = mSelectedLevelIdx == 0 && state && state->levelProgress() == 0;
  const bool fading = m_FadeToBlack && m_FadeToBlack->activeInHierarchy();
  GameManagerPorts& ports = GameManagerPorts::Get();

  if (!tutorial) {
    if (fading) {
      ports.HideFade(*m_FadeToBlack);
      SetActive(m_MainMenu, false);
    } else if (m_MainMenu) {
      ports.HideMainMenu(*m_MainMenu);
    }
    StartPlay();
    return;
  }
  if (fading) ports.HideFade(*m_FadeToBlack);
  SetActive(m_MainMenu, false);
  SetActive(m_TutorialNoticeMenu, true);
  if (auto* tutorialModel = ViewModelOf<TutorialNoticeDataContext>(m_TutorialNoticeMenu))
    tutorialModel->OnContinue = [this] {
      SetActive(m_TutorialNoticeMenu, false);
      StartPlay();
    };
}

void GameManager::StartPlay() {
  Engine& engine = gameObject()->engine();
  // The ball belongs to the level scene and goes with it.
  if (IsLoaded(engine.scenes(), mLoadedGameScene)) engine.scenes().SetActiveScene(mLoadedGameScene);
  mPaused = false;
  Level* level = Level::Active();
  if (!level) return;
  if (GameObject* ball = level->StartPlayer("GameManager"))
    mHighestBallY = ball->transform().position().y;
}

// ---- The end of an attempt -------------------------------------------------------------------

void GameManager::OnGameOver() {
  mPaused = true;
  if (mLevelFileEnd) {
    const int attempt = mLevelFileAttempt;
    StartRoutine(Wait::Seconds(1.0f), [this, attempt] {
      if (attempt == mLevelFileAttempt) FinishLevelFile(false);
    });
    return;
  }
  StartRoutine(Wait::Seconds(ksGameOverDelay), [this] { WaitAndShowGameOver(); });
}

void GameManager::WaitAndShowGameOver() {
  SetActive(m_GameOverMenu, true);
  auto* model = ViewModelOf<GameOverDataContext>(m_GameOverMenu);
  if (!model) return;
  model->SetCurrentLevel(mSelectedLevelIdx + 1);
  ShowHeights(*model);
  model->OnRetry = [this] { LoadAndStartNextLevel(0, true); };
  model->OnBackToMenu = [this] { LoadAndStartNextLevel(0, false); };
}

int GameManager::HeightPercent(const Level& level, float y) {
  const float band = level.levelMaxY() - level.levelMinY();
  if (!(band > 0.0f)) return 0;
  const float share = std::clamp((y - level.levelMinY()) / band, 0.0f, 1.0f);
  return RoundHalfToEven(share * 100.0f);
}

void GameManager::ShowHeights(GameOverDataContext& model) {
  const Level* level = Level::Active();
  const int reached = level ? HeightPercent(*level, mHighestBallY) : 0;
  const std::string key = ksBestHeightKeyPrefix + std::to_string(mSelectedLevelIdx + 1);
  int best = gameObject()->engine().store().GetInt(key, 0);
  if (reached > best) {
    best = reached;
    gameObject()->engine().store().SetInt(key, best);
    gameObject()->engine().store().Save();
  }
  model.SetHeightReached(reached);
  model.SetBestHeight(best);
}

void GameManager::OnLevelCompleted() {
  if (mLevelFileEnd) {
    // Outside the level list: no progress recorded.
    mPaused = true;
    const int attempt = mLevelFileAttempt;
    StartRoutine(Wait::Seconds(0.0f), [this, attempt] {
      if (attempt == mLevelFileAttempt) FinishLevelFile(true);
    });
    return;
  }
  if (PlayerState* state = PlayerState::Instance()) state->CompleteLevel(mSelectedLevelIdx + 1);
  mPaused = true;
  SetActive(m_LevelCompletedMenu, true);
  auto* model = ViewModelOf<LevelCompletedDataContext>(m_LevelCompletedMenu);
  if (!model) return;
  model->SetCurrentLevel(mSelectedLevelIdx + 1);
  model->SetPlayBtnClickable(true);
  model->SetPlayBtnLabel(LevelCompletedDataContext::ksContinueLabel);
  model->OnContinue = [this] { ContinueAfterCompletion(); };
  model->OnBackToMenu = [this] { LoadAndStartNextLevel(1, false); };
}

void GameManager::ContinueAfterCompletion() {
  if (mSelectedLevelIdx + 2 < NumLevels()) {
    LoadAndStartNextLevel(1, true);
    return;
  }
  // The last playable level is done: the end card instead of a level.
  SetActive(m_EndCardMenu, true);
  SetActive(m_LevelCompletedMenu, false);
  if (auto* model = ViewModelOf<EndCardDataContext>(m_EndCardMenu))
    model->OnBackToMenu = [this] { LoadAndStartNextLevel(1, false); };
}

// ---- Transitions -------------------------------------------------------------------------------

void GameManager::LoadAndStartNextLevel(int delta, bool play) {
  // One transition at a time: a second request before black (Retry, then the back key's Menu)
  // would leave the first load held forever and run only one of the two fade completions.
  if (mTransitionRunning) return;
  mTransitionRunning = true;
  mPaused = true;
  const int visible = NumVisibleLevels();
  int next = mSelectedLevelIdx + delta;
  if (next < 0) next = visible - 1;
  if (next > visible - 1) next = visible - 1;
  if (next > NumLevels() - 2) next = 0;  // past the last playable level; never the placeholder

  mSelectedLevelIdx = next;
  mLoadingGameSceneIdx = SettingsOrDefaults().levelSceneStartIdx() + next;
  mLoadGameSceneOp =
      gameObject()->engine().scenes().LoadSceneAsync(mLoadingGameSceneIdx, LoadSceneMode::Additive);
  // Read in now, activated only once the old level is gone behind the black overlay.
  if (mLoadGameSceneOp) mLoadGameSceneOp->allowSceneActivation = false;

  if (m_FadeToBlack)
    GameManagerPorts::Get().StartFading(*m_FadeToBlack,
                                        [this, next, play] { OnFadeComplete(next, play); });
  else
    OnFadeComplete(next, play);
}

void GameManager::OnFadeComplete(int next, bool play) {
  mTransitionRunning = false;
  // 1. No result screen stays behind the next level or the menu.
  for (GameObject* o : {m_LevelCompletedMenu, m_GameOverMenu, m_EndCardMenu}) SetActive(o, false);

  // 2. The old level goes; the handle stays until the new scene's notification replaces it.
  SceneManager& scenes = gameObject()->engine().scenes();
  if (IsLoaded(scenes, mLoadedGameScene)) {
    for (GameObject* root : mLoadedGameScene->GetRootGameObjects()) root->SetActive(false);
    scenes.UnloadSceneAsync(mLoadedGameScene);
  }

  // 3.-4.
  if (play && next < NumLevels() - 1)
    mStartQueued = true;
  else
    ShowMainMenu();
  if (mLoadGameSceneOp) mLoadGameSceneOp->allowSceneActivation = true;

  // 5. Every return to the menu offers an advert.
  if (!play) {
    Debug::Log("Video ad placement: main menu");
    AdProvider::ShowVideoAd();
  }
}

void GameManager::ShowMainMenu() {
  GameManagerPorts& ports = GameManagerPorts::Get();
  if (m_FadeToBlack) ports.HideFade(*m_FadeToBlack);
  if (MainMenuDataContext* menu = MainMenuModel()) menu->SetSelectedLevel(mSelectedLevelIdx + 1);
  SetActive(m_MainMenu, true);
  MusicController::ResumeMusic();
  SendScreenVisit("main");
}

// ---- The level editor --------------------------------------------------------------------------

void GameManager::OpenEditor() {
  if (!m_Editor || !mPaused || mTransitionRunning) return;
  SetActive(m_MainMenu, false);
  SetActive(m_Editor, true);
  SendScreenVisit("editor");
}

void GameManager::CloseEditor() {
  if (mLevelFileEnd) StopLevelFile();
  SetActive(m_Editor, false);
  // The menu keeps its selection; when a test-play took its level's place, that level loads
  // behind it again.
  const int selected = SelectedLevelOfMenu() - 1;
  const bool replaced = mSelectedLevelIdx < 0;
  mSelectedLevelIdx = selected;
  ShowMainMenu();
  if (!replaced) return;
  mSelectedLevelIdx = -1;
  SwitchLevel(selected);
}

bool GameManager::PlayLevelFile(const std::string& path, std::function<void(bool won)> onEnd) {
  if (!mPaused || mTransitionRunning || mLoadGameSceneOp || mLevelFileEnd) return false;
  SceneManager& scenes = gameObject()->engine().scenes();
  if (IsLoaded(scenes, mLoadedGameScene)) scenes.UnloadSceneAsync(mLoadedGameScene);
  mLoadedGameScene = nullptr;
  mSelectedLevelIdx = -1;  // no level of the list is loaded any more
  mLoadingFile = path;
  mLoadingGameSceneIdx = -1;
  mLoadGameSceneOp = scenes.LoadSceneFileAsync(path, LoadSceneMode::Additive);
  if (!mLoadGameSceneOp) {
    mLoadingFile.clear();
    return false;
  }
  ++mLevelFileAttempt;
  mLevelFileEnd = std::move(onEnd);
  mStartQueued = true;
  return true;
}

void GameManager::StopLevelFile() {
  if (mLevelFileEnd) FinishLevelFile(false);
}

void GameManager::FinishLevelFile(bool won) {
  ++mLevelFileAttempt;
  mPaused = true;
  mStartQueued = false;
  SceneManager& scenes = gameObject()->engine().scenes();
  if (IsLoaded(scenes, mLoadedGameScene)) {
    for (GameObject* root : mLoadedGameScene->GetRootGameObjects()) root->SetActive(false);
    scenes.UnloadSceneAsync(mLoadedGameScene);
  }
  mLoadedGameScene = nullptr;
  mLoadingFile.clear();
  std::function<void(bool)> end = std::move(mLevelFileEnd);
  mLevelFileEnd = nullptr;
  if (end) end(won);
}

// ---- Queries and teardown ----------------------------------------------------------------------

GameObject* GameManager::ActiveScreen() const {
  for (GameObject* o : {m_MainMenu, m_PrivacyNoticeMenu, m_TutorialNoticeMenu, m_GameOverMenu,
                        m_LevelCompletedMenu, m_EndCardMenu, m_Editor})
    if (o && o->activeInHierarchy()) return o;
  return nullptr;
}

MainMenuDataContext* GameManager::MainMenuModel() const {
  return ViewModelOf<MainMenuDataContext>(m_MainMenu);
}

int GameManager::SelectedLevelOfMenu() const {
  const MainMenuDataContext* menu = MainMenuModel();
  return menu ? menu->SelectedLevel() : 1;
}

void GameManager::OnDestroy() {
  if (msInstance != this) return;
  gameObject()->engine().scenes().RemoveSceneLoadedListener(mSceneLoadedToken);
  mSelectionListener.Reset();
  GameManagerLink::Unregister(*this);
  msInstance = nullptr;
}
