/*
 * Runs the launch, the start of play and what follows a death or a win. Awake claims the single
 * instance and Start loads the menu's selection; the play button then leads through StartGame,
 * with a tutorial notice for a new player, to StartPlay, which clears mPaused. OnGameOver and
 * OnLevelCompleted set it again and show screens whose callbacks lead to LoadAndStartNextLevel.
 * While mLevelFileEnd is set, an attempt skips the tutorial, ghost, progress and result screens
 * and ends in FinishLevelFile.
 */
#include "flow/game_manager.h"

#include <algorithm>

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "flow/game_manager_lookups.h"
#include "flow/game_manager_ports.h"
#include "gameplay/comfort.h"
#include "gameplay/game_camera.h"
#include "gameplay/ghost_ball.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/scene/scene_singleton.h"
#include "platform/services/services.h"
#include "services/analytics_provider.h"
#include "session/game_settings.h"
#include "session/player_state.h"
#include "walls/wall.h"

GameManager* GameManager::msInstance = (EngineLocals::Register(GameManager::msInstance), nullptr);

using game_manager_lookups::NumLevels;
using game_manager_lookups::SetActive;

GameManager::GameManager() = default;

// Destroying the unique_ptr member mPlayerTemplate needs the complete type of GameObject, which a
// forward declaration in a header does not give.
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
      .Add("m_Editor", &GameManager::m_Editor)
      .Add("m_GhostPrefab", &GameManager::m_GhostPrefab)
      // One ghost per attempt.
      .Spawns([](const GameManager& m, std::vector<Spawn>& out) {
        if (m.m_GhostPrefab) out.push_back({m.m_GhostPrefab.get(), nullptr, 1});
      });
}

std::array<GameObject*, 7> GameManager::Screens() const {
  // Entries may be null, such as m_Editor in a build without the editor, so loops that dereference
  // them test first. The order matters to ActiveScreen(), which returns the first active entry.
  return {m_MainMenu,     m_PrivacyNoticeMenu,  m_TutorialNoticeMenu,
          m_GameOverMenu, m_LevelCompletedMenu, m_EndCardMenu,
          m_Editor};
}

// ---- Creation and the first frame -----------------------------------------------------------

void GameManager::Awake() {
  // 1.-2. One manager per run; it outlives the level scenes.
  if (!ClaimSceneSingleton(msInstance, *this)) return;
  // Comes after the claim, so a duplicate never registers itself in place of the live manager.
  GameManagerLink::Register(*this);

  // 3. Only the main menu shows.
  for (GameObject* o : Screens()) SetActive(o, o == m_MainMenu);
  // The overlay is not part of Screens(), so it needs its own line here and again below.
  SetActive(m_FadeToBlack, false);

  // 4. The camera, the screens and the overlay survive level changes.
  if (m_GameCamera) DontDestroyOnLoad(m_GameCamera->gameObject());
  for (GameObject* o : Screens())
    if (o) DontDestroyOnLoad(o);
  if (m_FadeToBlack) DontDestroyOnLoad(m_FadeToBlack);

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
  // Initialize() is called without looking at a result, so the state is asked for again to choose
  // between activation and the warning.
  if (social.IsInitialized()) {
    social.Activate();
    Debug::Log("GameManager: social SDK initialised");
  } else {
    Debug::LogWarning("GameManager: social SDK failed to initialise");
  }
}

void GameManager::Start() {
  // A manager that lost the claim in Awake must not load levels or follow the menu.
  if (msInstance != this) return;

  // 2.-3. The menu's selection is loaded behind it, now and on every change.
  SwitchLevel(SelectedLevelOfMenu() - 1);
  // The menu counts levels from 1 and SwitchLevel from 0, so selection 3 loads index 2. The
  // callback reads the selection afresh each time, and the subscription is held until OnDestroy
  // resets it.
  if (m_MainMenu)
    mSelectionListener = GameManagerPorts::Get().ListenToSelection(
        *m_MainMenu, [this] { SwitchLevel(SelectedLevelOfMenu() - 1); });

  // 4. Audio players and music.
  if (GameSettings* settings = GameSettings::Instance()) settings->SpawnSfxPlayer();
  // Clears a pause authored in the scene; a stored mute still keeps the volume at zero.
  MusicController::ResumeMusic();

  // 5.-6. Consent first, when none is stored.
  SendScreenVisit(AskForConsent() ? "privacy_policy" : "main");
}

void GameManager::SendScreenVisit(const char* screenName) {
  AnalyticsProvider::LogEvent("screen_visit", EventParams{{"screen_name", screenName}});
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
  // The notice is for the first level with no progress at all. With progress 1 the same level
  // starts directly, and so it does when there is no PlayerState.
  const bool tutorial = mSelectedLevelIdx == 0 && state && state->levelProgress() == 0;
  const bool fading = m_FadeToBlack && m_FadeToBlack->activeInHierarchy();
  GameManagerPorts& ports = GameManagerPorts::Get();

  if (!tutorial) {
    // With the overlay active the menu is switched off at once; otherwise HideMainMenu takes it
    // away. Play starts within this same call in both cases.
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
  if (!m_TutorialNoticeMenu) return;
  ScreenRequest request;
  // Play does not start with the notice: StartPlay, and with it the end of the pause, waits for
  // this callback.
  request.onContinue = [this] {
    SetActive(m_TutorialNoticeMenu, false);
    StartPlay();
  };
  ports.ShowScreen(*m_TutorialNoticeMenu, request);
}

void GameManager::StartPlay() {
  Engine& engine = gameObject()->engine();
  // The ball belongs to the level scene and goes with it.
  if (engine.scenes().IsLoaded(mLoadedGameScene)) engine.scenes().SetActiveScene(mLoadedGameScene);
  mPaused = false;
  Level* level = Level::Active();
  if (!level) return;
  if (GameObject* ball = level->StartPlayer("GameManager")) {
    // Starts the new attempt at the ball's own height, so the previous attempt's highest point
    // cannot count towards this one.
    mHighestBallY = ball->transform().position().y;
    // A test-play of the editor's level has no best attempt to replay.
    if (const Player* player = ball->GetComponent<Player>(); player && !mLevelFileEnd)
      SpawnGhost(*level, *player);
  }
}

void GameManager::SpawnGhost(Level& level, const Player& ball) {
  Engine& engine = gameObject()->engine();
  if (!m_GhostPrefab || !Comfort::GhostOn(engine)) return;
  // The record is looked up by the level's hash, not its number; a level without a record simply
  // gets no ghost.
  const std::optional<GhostRecord> record = GhostRecord::Load(engine.store(), level.hash());
  if (!record) return;
  GameObject* ghost = engine.Instantiate(*m_GhostPrefab, ball.transform().position(), 0.0f);
  // A failed Instantiate passes silently, while a prefab that lacks the component is reported as a
  // content error.
  if (GhostBall* replay = ghost ? ghost->GetComponent<GhostBall>() : nullptr)
    replay->Begin(ball, level.startWall(), *record);
  else if (ghost)
    Debug::LogContentError("GameManager: " + m_GhostPrefab->file() + " has no GhostBall component");
}

void GameManager::KeepGhost() {
  const Level* level = Level::Active();
  const Player* ball = Player::Active();
  if (!level || !ball) return;
  // The height comes from the highest point of the attempt, not from where the ball is now.
  GhostRecord::Keep(gameObject()->engine().store(), level->hash(),
                    GhostRecord::Of(*ball, HeightPercent(*level, mHighestBallY)));
}

// ---- The end of an attempt -------------------------------------------------------------------

void GameManager::OnGameOver() {
  mPaused = true;
  if (mLevelFileEnd) {
    // The routine compares its own copy with the current count. If run 4 ends and run 5 has begun
    // before the second is over, 4 no longer matches and run 5 is left alone.
    const int attempt = mLevelFileAttempt;
    StartRoutine(Wait::Seconds(1.0f), [this, attempt] {
      if (attempt == mLevelFileAttempt) FinishLevelFile(false);
    });
    return;
  }
  // Done before the delay, because KeepGhost needs the level and the ball to be still active.
  KeepGhost();
  StartRoutine(Wait::Seconds(ksGameOverDelay), [this] { WaitAndShowGameOver(); });
}

void GameManager::WaitAndShowGameOver() {
  SetActive(m_GameOverMenu, true);
  if (!m_GameOverMenu) return;
  ScreenRequest request;
  request.level = mSelectedLevelIdx + 1;
  ShowHeights(request);
  // A delta of 0 stays on the same level; the flag chooses between playing it again and returning
  // to the menu.
  request.onRetry = [this] { LoadAndStartNextLevel(0, true); };
  request.onBackToMenu = [this] { LoadAndStartNextLevel(0, false); };
  GameManagerPorts::Get().ShowScreen(*m_GameOverMenu, request);
}

void GameManager::OnLevelCompleted() {
  if (mLevelFileEnd) {
    // Outside the level list: no progress recorded.
    mPaused = true;
    const int attempt = mLevelFileAttempt;
    // No further second is added: the goal was reached one second before this call, so a win and a
    // death take equally long to end the run.
    StartRoutine(Wait::Seconds(0.0f), [this, attempt] {
      if (attempt == mLevelFileAttempt) FinishLevelFile(true);
    });
    return;
  }
  // Levels are numbered from 1 here, so index 0 completes level 1. Progress is recorded before the
  // screen's buttons can run, as LoadAndStartNextLevel moves only within the unlocked levels.
  if (PlayerState* state = PlayerState::Instance()) state->CompleteLevel(mSelectedLevelIdx + 1);
  mPaused = true;
  KeepGhost();
  SetActive(m_LevelCompletedMenu, true);
  if (!m_LevelCompletedMenu) return;
  ScreenRequest request;
  request.level = mSelectedLevelIdx + 1;
  request.onContinue = [this] { ContinueAfterCompletion(); };
  // Returning to the menu also moves one level on, so the menu comes back with the next level.
  request.onBackToMenu = [this] { LoadAndStartNextLevel(1, false); };
  GameManagerPorts::Get().ShowScreen(*m_LevelCompletedMenu, request);
}

void GameManager::ContinueAfterCompletion() {
  // The last entry of the list is not played. With 10 entries, index 7 gives 9 < 10 and goes on to
  // index 8; index 8 gives 10 < 10, which fails, and leads to the end card.
  if (mSelectedLevelIdx + 2 < NumLevels()) {
    LoadAndStartNextLevel(1, true);
    return;
  }
  // The last playable level is done: the end card instead of a level.
  SetActive(m_EndCardMenu, true);
  SetActive(m_LevelCompletedMenu, false);
  if (!m_EndCardMenu) return;
  ScreenRequest request;
  request.onBackToMenu = [this] { LoadAndStartNextLevel(1, false); };
  GameManagerPorts::Get().ShowScreen(*m_EndCardMenu, request);
}

// ---- Queries and teardown ----------------------------------------------------------------------

GameObject* GameManager::ActiveScreen() const {
  for (GameObject* o : Screens())
    if (o && o->activeInHierarchy()) return o;
  return nullptr;
}

int GameManager::SelectedLevelOfMenu() const {
  // Without a menu this falls back to level 1, which Start turns into index 0.
  return m_MainMenu ? GameManagerPorts::Get().SelectedLevel(*m_MainMenu) : 1;
}

void GameManager::OnDestroy() {
  // The destruction of a duplicate must not remove the live manager's listeners or clear the
  // instance.
  if (msInstance != this) return;
  // The scene listener captures this object, so it has to go before the manager does.
  gameObject()->engine().scenes().RemoveSceneLoadedListener(mSceneLoadedToken);
  mSelectionListener.Reset();
  GameManagerLink::Unregister(*this);
  msInstance = nullptr;
}
