// GameManager, the levels: which level is previewed behind the menu (its selection and loading),
// the transitions through the fade overlay, and the return to the menu with an advert offered.
#include <algorithm>

#include "audio/music_controller.h"
#include "flow/game_manager.h"
#include "flow/game_manager_lookups.h"
#include "flow/game_manager_ports.h"
#include "gameplay/game_camera.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/scene/loader.h"
#include "services/ad_provider.h"
#include "session/game_settings.h"
#include "session/player_state.h"
#include "session/settings_or_defaults.h"

using game_manager_lookups::NumLevels;
using game_manager_lookups::NumVisibleLevels;
using game_manager_lookups::SetActive;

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
  if (scenes.IsLoaded(mLoadedGameScene)) scenes.UnloadSceneAsync(mLoadedGameScene);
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
  // 1. No result screen stays behind the next level or the menu (which ShowMainMenu shows).
  for (GameObject* o : Screens())
    if (o != m_MainMenu) SetActive(o, false);

  // 2. The old level goes; the handle stays until the new scene's notification replaces it.
  SceneManager& scenes = gameObject()->engine().scenes();
  if (scenes.IsLoaded(mLoadedGameScene)) {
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
  if (m_MainMenu) ports.SelectLevel(*m_MainMenu, mSelectedLevelIdx + 1);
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
  if (scenes.IsLoaded(mLoadedGameScene)) scenes.UnloadSceneAsync(mLoadedGameScene);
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
  if (scenes.IsLoaded(mLoadedGameScene)) {
    for (GameObject* root : mLoadedGameScene->GetRootGameObjects()) root->SetActive(false);
    scenes.UnloadSceneAsync(mLoadedGameScene);
  }
  mLoadedGameScene = nullptr;
  mLoadingFile.clear();
  std::function<void(bool)> end = std::move(mLevelFileEnd);
  mLevelFileEnd = nullptr;
  if (end) end(won);
}
