// GameManager: drives the game from launch to play and back. It decides which of the six
// screens shows, which level scene is loaded (next to the persistent scene, by build index),
// when play starts and halts, and what follows a death or a completed level. It keeps no state
// variable of its own: the state is which screens are active, three flags and whether a level
// load is pending. It shows and hides the screens' objects itself and asks the screens for the
// rest (what they show, what their buttons run) through GameManagerPorts
// (flow/game_manager_ports.h), which the screens register.
//
// Its definitions, by concern: game_manager.cpp (creation, play, the end of an attempt, the
// screens), game_manager_levels.cpp (level selection, loading, transitions and the return to
// the menu), game_manager_consent.cpp (the privacy consent), game_manager_heights.cpp (the
// heights reached).
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/binding/observable.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"
#include "session/game_manager_link.h"
#include "session/player_state.h"

class GameCamera;
class GameObject;
class Level;
class Player;
class Prefab;
struct ScreenRequest;
template <class T>
class FieldTable;

class GameManager : public Component, public GameManagerLink::Manager {
 public:
  GameManager();
  ~GameManager() override;

  static void DescribeFields(FieldTable<GameManager>& t);

  /// The one live manager, or nullptr before creation and after destruction.
  static GameManager* Instance() { return msInstance; }

  /// Play is halted (menus, deaths, transitions); the ball does not move meanwhile.
  bool GamePaused() const override { return mPaused; }

  /// Makes level `index` (0-based) the one previewed behind the menu. Nothing while play runs;
  /// while a load is pending the request is remembered and re-read from the menu afterwards.
  void SwitchLevel(int index);
  /// The main menu's play button. Nothing (and no sound) without a level, while the selection
  /// is still loading, or on the placeholder.
  void OnStartGameBtn();
  /// The ball reached the goal one second ago: records progress, shows the level-completed
  /// screen.
  void OnLevelCompleted() override;
  /// The ball died: halts play and shows the game-over screen 1.5 s later.
  void OnGameOver() override;
  /// Fades to black, moves `delta` levels on (within the unlocked, playable range) and either
  /// starts play there or returns to the main menu with an advert offered. Ignored while an
  /// earlier one has not reached black.
  void LoadAndStartNextLevel(int delta, bool play);

  /// What the in-play bar shows: the level number, how far up its band the ball has got in
  /// this attempt and the level's best before it, in percent (as game over shows them).
  struct PlayProgress {
    int level = 0;
    int reached = 0;
    int best = 0;
  };
  /// Fills `out` and says true while an attempt is on screen: a level plays (or its ball has
  /// just died or won) and no screen shows.
  bool CurrentProgress(PlayProgress& out) const;

  /// The active screen object (the first of menu, privacy notice, tutorial, game over, level
  /// completed, end card, editor that is active), or nullptr during play.
  GameObject* ActiveScreen() const;

  // ---- The level editor ----
  /// The main menu's editor button: the editor shows instead of the menu.
  void OpenEditor();
  /// Back from the editor: the menu shows again with its selection loaded behind it.
  void CloseEditor();
  /// Plays the level scene file `path` (a file, or a text the assets hold in memory) with the
  /// same rules as any level, outside the level list: no progress, no result screens. Once the
  /// attempt is decided (a second after the win or the death), or StopLevelFile, the level goes
  /// and `onEnd(won)` runs. False while another load or transition runs.
  bool PlayLevelFile(const std::string& path, std::function<void(bool won)> onEnd);
  /// Ends a PlayLevelFile run at once (as a death would, without waiting).
  void StopLevelFile();
  /// A PlayLevelFile run is loading or playing.
  bool playingLevelFile() const { return static_cast<bool>(mLevelFileEnd); }

  /// Whether a level load has been asked for and not yet taken up by the per-frame step.
  bool levelLoadPending() const { return mLoadGameSceneOp != nullptr; }
  /// 0-based index of the level loaded, being loaded or played; -1 before the first load.
  int selectedLevelIdx() const { return mSelectedLevelIdx; }

  /// The consent timestamp: UTC time as "yyyy-MM-ddTHH:mm:ssZ".
  static std::string FormatConsentTime(std::chrono::system_clock::time_point utc);

  static constexpr float ksGameOverDelay = 1.5f;  // seconds of game time after a death
  static constexpr const char* ksPlayButtonSfx = "PlayButton";
  static constexpr const char* ksConsentAcceptedKey = "PrivacyPolicyAccepted";
  static constexpr const char* ksConsentAgreedKey = "PrivacyPolicyAgreed";
  static constexpr const char* ksConsentAgeKey = "PrivacyPolicyAgeConfirmed";
  static constexpr const char* ksConsentDataKey = "PrivacyPolicyDataConsentGiven";
  static constexpr const char* ksConsentTimeKey = "PrivacyPolicyConsent_V0";
  /// The best height reached on a level, in percent of its band: this prefix + level number.
  static constexpr const char* ksBestHeightKeyPrefix = PlayerState::ksBestHeightKeyPrefix;

  /// How far up `level`'s band a ball at height `y` is, in whole percent (0 … 100, halves to
  /// even).
  static int HeightPercent(const Level& level, float y);

  // Authored: the game camera, the six screen objects (each with its view-model holder) and
  // the fade overlay's object. Not owned; all live in the persistent scene. A new screen the
  // manager shows gets a field here and a line in Screens().
  GameCamera* m_GameCamera = nullptr;
  GameObject* m_MainMenu = nullptr;
  GameObject* m_LevelCompletedMenu = nullptr;
  GameObject* m_GameOverMenu = nullptr;
  GameObject* m_TutorialNoticeMenu = nullptr;
  GameObject* m_PrivacyNoticeMenu = nullptr;
  GameObject* m_EndCardMenu = nullptr;
  GameObject* m_FadeToBlack = nullptr;
  GameObject* m_Editor = nullptr;  // the level editor's screen; none in builds without it
  /// The faint ball that replays a level's best attempt (GhostBall); none: no ghost.
  std::shared_ptr<const Prefab> m_GhostPrefab;

 protected:
  /// Becomes the Instance (or destroys its object when one lives), shows only the main menu,
  /// keeps the camera and the screens across scene changes, listens for loaded scenes and
  /// starts the social SDK.
  void Awake() override;
  /// Loads the menu's selected level behind it, follows the selection, starts the audio,
  /// asks for consent when none is stored, and reports the screen visit.
  void Start() override;
  /// Acts once a pending load is done and its level is active: starts play or re-applies
  /// the menu's selection; gives up a load that failed. During play, follows the ball's
  /// highest point.
  void Update() override;
  void OnDestroy() override;

 private:
  void OnSceneLoaded(Scene& scene, LoadSceneMode mode);
  /// A level scene could not be read (a broken file) or has no Level: gives the load up.
  void OnLevelLoadFailed();
  void StartGame();
  void StartPlay();
  /// Shows the privacy notice instead of the menu when no consent is stored; whether it did.
  bool AskForConsent();
  void OnConsentContinue();
  void WaitAndShowGameOver();
  /// Puts this attempt's height and the level's best (stored when beaten) into what the
  /// game-over screen shows.
  void ShowHeights(ScreenRequest& request);
  /// Keeps the attempt just ended as the level's ghost when it is the best yet.
  void KeepGhost();
  /// Starts the ghost of the level's best attempt beside `ball`, unless the setting is off.
  void SpawnGhost(Level& level, const Player& ball);
  void ContinueAfterCompletion();
  void OnFadeComplete(int next, bool play);
  void ShowMainMenu();
  void InitCallback();
  void SendScreenVisit(const char* screenName);
  /// Places the camera at the start of `level` from the ball template's values.
  void SetCameraToStartPos(Level& level);
  int SelectedLevelOfMenu() const;
  /// Every screen object, the main menu first, then the order ActiveScreen() looks in.
  std::array<GameObject*, 7> Screens() const;

  static GameManager* msInstance;  // non-owning: the object owns the component

  bool mPaused = true;
  bool mStartQueued = false;
  bool mLoadingQueued = false;
  bool mTransitionRunning = false;  // LoadAndStartNextLevel until its fade is black
  int mSelectedLevelIdx = -1;
  std::shared_ptr<AsyncOperation> mLoadGameSceneOp;  // the pending level load, or none
  int mLoadingGameSceneIdx = 0;                      // build index most recently requested
  Scene* mLoadedGameScene = nullptr;                 // the level scene in use; non-owning
  bool mLoadedSceneHasNoLevel = false;               // the scene just loaded cannot be played
  int mSceneLoadedToken = 0;                         // the scene-loaded subscription, 0 when none
  Subscription mSelectionListener;                   // the main menu's "SelectedLevel"
  std::unique_ptr<GameObject> mPlayerTemplate;       // built once, never awake: its values only
  float mHighestBallY = 0.0f;  // world y, the ball's highest point in the current attempt
  void FinishLevelFile(bool won);
  std::string mLoadingFile;                 // the scene file being loaded, empty for a level
  std::function<void(bool)> mLevelFileEnd;  // set while a PlayLevelFile run lasts
  int mLevelFileAttempt = 0;                // counts runs, so a stale end does nothing
};
