#include "flow/game_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "flow/game_manager_ports.h"
#include "gameplay/play_field.h"
#include "platform/binding/view_model_holder.h"
#include "platform/store/store.h"
#include "screens/end_card.h"
#include "screens/game_over.h"
#include "screens/level_completed.h"
#include "screens/main_menu.h"
#include "screens/privacy_notice.h"
#include "screens/screen_list.h"
#include "screens/tutorial_notice.h"
#include "session/player_state.h"

namespace {

using test::Json;

// The screens as the game registers them (their view-models filled as in the game), with the
// menu's hide, the fade overlay and the host as recorded calls. The menu's hide animation and
// the fade back to clear end at once; the fade to black ends when the test says the picture is
// black (Black()).
class FakePorts : public ScreenPorts {
 public:
  explicit FakePorts(std::vector<std::string>*& journal) : mJournal(journal) {}
  void HideMainMenu(GameObject& menu) override {
    mJournal->push_back("menu.Hide");
    menu.SetActive(false);
  }
  void StartFading(GameObject& overlay, std::function<void()> onComplete) override {
    mJournal->push_back("fade.Start");
    onBlack = std::move(onComplete);
    overlay.SetActive(true);
  }
  void HideFade(GameObject& overlay) override {
    if (!overlay.activeInHierarchy()) return;
    mJournal->push_back("fade.Hide");
    overlay.SetActive(false);
  }
  void MoveTaskToBack() override { mJournal->push_back("host.MoveTaskToBack"); }

  std::function<void()> onBlack;

 private:
  std::vector<std::string>*& mJournal;  // the run's service journal, shared with the recorders
};

Json Screen(const std::string& name, const char* viewModel) {
  Json holder = {{"type", "ViewModelHolder"}};
  if (viewModel) holder["viewModel"] = viewModel;
  return {{"name", name}, {"id", name}, {"components", {holder}}};
}

// A level: the start wall "Start" heading up from (1, 0), and the level object.
Json LevelScene(const std::string& name, bool dummy) {
  Json level = test::LevelObject("Start");
  level["name"] = name;
  level["components"][0]["m_IsDummy"] = dummy;
  return {{"name", name},
          {"objects", {level, test::WallObject("Start", {1, 0}, {test::Straight(400)})}}};
}

// A build of [persistent, level 1, level 2, level 3, placeholder] (N = 4) whose persistent scene
// holds the game camera, the manager, the six screens with their holders and the fade overlay.
class Flow : public ::testing::Test {
 protected:
  void SetUp() override { GameManagerPorts::Set(std::make_unique<FakePorts>(journalPtr)); }
  void TearDown() override {
    engine.reset();
    GameManagerPorts::Set(nullptr);
  }

  /// Writes the assets with `storeInts` in the store (e.g. {"LevelProgress": 1}), starts the
  /// engine on the persistent scene and runs its first frame.
  void Launch(Json storeInts = Json::object(), bool consented = true) {
    if (consented && !storeInts.contains("PrivacyPolicyAccepted"))
      storeInts["PrivacyPolicyAccepted"] = 1;
    if (!launched) WriteAssets();
    launched = true;
    if (!storeInts.empty()) std::ofstream(data / "store.json") << Json{{"ints", storeInts}}.dump();
    Relaunch();
  }
  /// A new run on the same assets and data folder.
  void Relaunch() {
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{assets.path(), data.path(), RegisterGameTypes});
    engine->log().SetEcho(false, false);
    services = std::make_unique<ServiceRecorders>(*engine);
    journalPtr = services->journal.get();
    services->ads->initialized = true;  // an advert is always ready
    services->ads->readyPlacement = "video";
    services->host->now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} +
                          std::chrono::hours{5} + std::chrono::minutes{6} + std::chrono::seconds{7};
    loadedToken = engine->scenes().AddSceneLoadedListener([this](Scene& s, LoadSceneMode mode) {
      if (mode == LoadSceneMode::Additive) loadedBuildIndices.push_back(s.buildIndex());
    });
    ASSERT_NE(engine->scenes().LoadSceneImmediate(0, LoadSceneMode::Single), nullptr)
        << FormatLog();
    Step();
  }

  void WriteAssets() {
    assets.Write("build.json", R"({"scenes": ["persistent.json", "l1.json", "l2.json", "l3.json",
      "more.json"], "layers": ["Default", "Goal", "Obstacle", "Wall", "Player"]})");
    Json ball = test::DefaultBall();
    ball["startDelay"] = 1000.0;  // the ball waits: the tests end attempts themselves
    ball.erase("dieParticlePrefab");
    assets.Write("prefabs/Ball.json",
                 Json{{"name", "Ball"}, {"layer", "Player"}, {"components", {ball}}}.dump());
    assets.Write("prefabs/Sfx.json",
                 R"({"name": "SfxPlayer", "components": [{"type": "SoundEffects"}]})");
    assets.Write("resources/Game.json", R"({"type": "GameSettings", "m_PlayerPrefab": "prefab:Ball",
      "m_SfxPlayerPrefab": "prefab:Sfx",
      "m_PrivacyPolicyUrl": "https://innerline.test/privacy"})");
    assets.Write("resources/Player.json", R"({"type": "PlayerState"})");
    assets.Write("l1.json", LevelScene("Level 1", false).dump());
    assets.Write("l2.json", LevelScene("Level 2", false).dump());
    assets.Write("l3.json", LevelScene("Level 3", false).dump());
    assets.Write("more.json", LevelScene("More", true).dump());
    Json manager = {{"type", "GameManager"},
                    {"m_GameCamera", "#Camera"},
                    {"m_MainMenu", "#MainMenu"},
                    {"m_LevelCompletedMenu", "#LevelCompleted"},
                    {"m_GameOverMenu", "#GameOver"},
                    {"m_TutorialNoticeMenu", "#TutorialNotice"},
                    {"m_PrivacyNoticeMenu", "#PrivacyNotice"},
                    {"m_EndCardMenu", "#EndCard"},
                    {"m_FadeToBlack", "#Fade"}};
    Json canvas = {{"name", "Canvas"},
                   {"children",
                    {Screen("MainMenu", "MainMenuDataContext"),
                     Screen("LevelCompleted", "LevelCompletedDataContext"),
                     Screen("GameOver", "GameOverDataContext"),
                     Screen("TutorialNotice", "TutorialNoticeDataContext"),
                     Screen("PrivacyNotice", nullptr),
                     Screen("EndCard", "EndCardDataContext"),
                     {{"name", "Fade"}, {"id", "Fade"}}}}};
    Json scene = {{"name", "Persistent"},
                  {"objects",
                   {{{"name", "Game Camera"},
                     {"id", "Camera"},
                     {"components", {{{"type", "Camera"}}, {{"type", "GameCamera"}}}}},
                    {{"name", "Game Manager"}, {"components", {manager}}},
                    canvas}}};
    assets.Write("persistent.json", scene.dump());
  }

  std::string FormatLog() const {
    std::string text;
    for (const LogLine& l : engine->log().lines()) text += l.text + "\n";
    return text;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine->input().BeginFrame();
      engine->Frame(test::kFrame);
    }
  }
  /// Runs frames until the level with this index is active and no load is pending.
  void SettleOn(int levelIndex) {
    for (int i = 0; i < 20; ++i) {
      Step();
      if (Level::Active() && Level::Active()->levelIndex() == levelIndex && !Pending()) return;
    }
    FAIL() << "level index " << levelIndex << " never became active";
  }
  bool Pending() const { return manager().levelLoadPending(); }

  GameManager& manager() const { return *GameManager::Instance(); }
  std::string ActiveScreen() const {
    GameObject* s = manager().ActiveScreen();
    return s ? s->name() : "none";
  }
  template <class T>
  T& Model(GameObject* screen) const {
    T* model = screen->GetComponent<ViewModelHolder>()->GetViewModel<T>();
    EXPECT_NE(model, nullptr);
    return *model;
  }
  MainMenuDataContext& Menu() const { return Model<MainMenuDataContext>(manager().m_MainMenu); }
  void Press(GameObject* screen, const char* command) const {
    ASSERT_TRUE(screen->GetComponent<ViewModelHolder>()->viewModel()->Invoke(command)) << command;
  }
  /// The fade overlay reports full black once.
  void Black() {
    ASSERT_TRUE(fake().onBlack) << "no fade running";
    auto run = std::move(fake().onBlack);
    fake().onBlack = nullptr;
    run();
  }
  FakePorts& fake() const { return static_cast<FakePorts&>(GameManagerPorts::Get()); }
  bool Has(const std::string& entry) const {
    const std::vector<std::string> j = Journal();
    return std::find(j.begin(), j.end(), entry) != j.end();
  }
  int Count(const std::string& entry) const {
    const std::vector<std::string> j = Journal();
    return static_cast<int>(std::count(j.begin(), j.end(), entry));
  }
  void Die() {
    ASSERT_NE(Player::Active(), nullptr);
    Player::Active()->Die();
  }
  /// The ball reaches the goal; the level-completed screen follows one second later.
  void Win() {
    ASSERT_NE(Player::Active(), nullptr);
    Player::Active()->Win();
    Step(61);
  }
  void Play() {
    manager().OnStartGameBtn();
    Step();
  }

  TempDir assets;
  TempDir data;
  /// The calls this run made that these tests follow: the screens' (menu, fade), the host's,
  /// analytics events, adverts shown and sounds, in order.
  std::vector<std::string> Journal() const {
    std::vector<std::string> out;
    for (const std::string& e : *journalPtr)
      for (const char* prefix : {"menu.", "fade.", "host.", "analytics.", "ads.Show", "sfx."})
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  void ClearJournal() { journalPtr->clear(); }
  std::vector<std::string>* journalPtr = nullptr;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<ServiceRecorders> services;
  std::vector<int> loadedBuildIndices;
  int loadedToken = 0;
  bool launched = false;
};

const char* const kVisitMain = R"(analytics.CustomEvent screen_visit {"screen_name":"main"})";
const char* const kVisitPrivacy =
    R"(analytics.CustomEvent screen_visit {"screen_name":"privacy_policy"})";
const char* const kAdvert = "ads.Show video";
const char* const kPlaySound = "sfx.Play PlayButton";

}  // namespace

TEST_F(Flow, FirstLaunchAsksForConsentWithLevelOneLoadingBehind) {
  Launch({}, /*consented=*/false);
  EXPECT_EQ(ActiveScreen(), "PrivacyNotice");
  EXPECT_EQ(Journal(), (std::vector<std::string>{kVisitPrivacy}));
  EXPECT_TRUE(GameManager::Instance()->GamePaused());
  SettleOn(0);
  EXPECT_EQ(loadedBuildIndices, std::vector<int>{1});

  // Cancel sends the app to the background; the notice stays.
  Press(manager().m_PrivacyNoticeMenu, "BackToMenuBtnClick");
  EXPECT_TRUE(Has("host.MoveTaskToBack"));
  EXPECT_EQ(ActiveScreen(), "PrivacyNotice");

  // Continue without all three consents stores nothing, as often as it is pressed.
  auto& notice = Model<PrivacyNoticeDataContext>(manager().m_PrivacyNoticeMenu);
  EXPECT_TRUE(notice.CancelBtnVisible());
  notice.SetAgreedToPolicy(true);
  Press(manager().m_PrivacyNoticeMenu, "ContinueBtnClick");
  notice.SetAboveAge(true);
  Press(manager().m_PrivacyNoticeMenu, "ContinueBtnClick");
  EXPECT_EQ(ActiveScreen(), "PrivacyNotice");
  EXPECT_FALSE(engine->store().HasKey("PrivacyPolicyAccepted"));
  EXPECT_FALSE(Has(kVisitMain));

  // With all three: the four integers, the timestamp, written to disk; the menu.
  notice.SetDataConsent(true);
  Press(manager().m_PrivacyNoticeMenu, "ContinueBtnClick");
  EXPECT_EQ(ActiveScreen(), "MainMenu");
  EXPECT_EQ(Journal().back(), kVisitMain);
  Store onDisk(data / "store.json", engine->log());
  for (const char* key : {"PrivacyPolicyAccepted", "PrivacyPolicyAgreed",
                          "PrivacyPolicyAgeConfirmed", "PrivacyPolicyDataConsentGiven"})
    EXPECT_EQ(onDisk.GetInt(key, -1), 1) << key;
  EXPECT_EQ(onDisk.GetString("PrivacyPolicyConsent_V0"), "2026-03-04T05:06:07Z");

  // The next launch opens on the menu.
  Relaunch();
  EXPECT_EQ(ActiveScreen(), "MainMenu");
  EXPECT_EQ(Journal(), (std::vector<std::string>{kVisitMain}));
}

TEST(ConsentTime, FormatsUtcWithFixedWidths) {
  using namespace std::chrono;
  EXPECT_EQ(GameManager::FormatConsentTime(sys_days{year{2031} / 12 / 31} + hours{23} +
                                           minutes{59} + seconds{58}),
            "2031-12-31T23:59:58Z");
  EXPECT_EQ(GameManager::FormatConsentTime(sys_days{year{2026} / 1 / 2} + seconds{3}),
            "2026-01-02T00:00:03Z");
}

TEST_F(Flow, BrowsingFasterThanLevelsLoadSkipsTheIntermediateSelections) {
  Launch({{"LevelProgress", 3}});
  // Everything is played: level 1 is selected and loading.
  EXPECT_EQ(Menu().SelectedLevel(), 1);
  Menu().SetSelectedLevel(2);
  Menu().SetSelectedLevel(3);
  SettleOn(2);
  EXPECT_EQ(loadedBuildIndices, (std::vector<int>{1, 3}));
  EXPECT_EQ(manager().selectedLevelIdx(), 2);

  // Setting the selection it already has switches nothing.
  Menu().SetSelectedLevel(3);
  Step(3);
  EXPECT_EQ(loadedBuildIndices, (std::vector<int>{1, 3}));

  // One step at a time, after each load has finished, every selection loads.
  Menu().SetSelectedLevel(2);
  SettleOn(1);
  Menu().SetSelectedLevel(1);
  SettleOn(0);
  EXPECT_EQ(loadedBuildIndices, (std::vector<int>{1, 3, 2, 1}));
}

TEST_F(Flow, PlayDoesNothingWithoutALevelOrOnThePlaceholder) {
  Launch({{"LevelProgress", 3}});
  // The first frame has requested level 1; it is not active yet.
  ASSERT_EQ(Level::Active(), nullptr);
  manager().OnStartGameBtn();
  EXPECT_FALSE(Has(kPlaySound));

  Menu().SetSelectedLevel(4);
  SettleOn(3);
  EXPECT_TRUE(Level::Active()->isDummy());
  EXPECT_FALSE(Menu().PlayBtnClickable());
  Play();
  EXPECT_EQ(ActiveScreen(), "MainMenu");
  EXPECT_EQ(Player::Active(), nullptr);
  EXPECT_TRUE(manager().GamePaused());
  EXPECT_FALSE(Has(kPlaySound));
}

TEST_F(Flow, TutorialBeforeTheFirstCompletionAndAgainOnRetry) {
  Launch();
  SettleOn(0);
  Play();
  EXPECT_EQ(ActiveScreen(), "TutorialNotice");
  EXPECT_EQ(Player::Active(), nullptr);
  EXPECT_TRUE(manager().GamePaused());
  EXPECT_TRUE(Has(kPlaySound));

  Press(manager().m_TutorialNoticeMenu, "ContinueBtnClick");
  EXPECT_EQ(ActiveScreen(), "none");
  ASSERT_NE(Player::Active(), nullptr);
  EXPECT_FALSE(manager().GamePaused());
  // The ball belongs to the level scene, on its start wall.
  EXPECT_EQ(Player::Active()->gameObject()->scene()->buildIndex(), 1);
  EXPECT_EQ(Player::Active()->wall, Level::Active()->startWall());
  Player* first = Player::Active();
  Press(manager().m_TutorialNoticeMenu, "ContinueBtnClick");  // one-shot: no second ball
  EXPECT_EQ(Player::Active(), first);

  // Dying: paused at once, the game-over screen 1.5 s later.
  Die();
  EXPECT_TRUE(manager().GamePaused());
  Step(89);
  EXPECT_EQ(ActiveScreen(), "none");
  Step(2);
  EXPECT_EQ(ActiveScreen(), "GameOver");
  EXPECT_EQ(Model<GameOverDataContext>(manager().m_GameOverMenu).CurrentLevel(), 1);

  // Retry: a second copy of level 1 is read in while the first is still there; at black the
  // first goes, and the tutorial shows again (nothing completed yet).
  ClearJournal();
  Press(manager().m_GameOverMenu, "RetryBtnClick");
  Press(manager().m_GameOverMenu, "RetryBtnClick");  // one-shot
  EXPECT_EQ(Count("fade.Start"), 1);
  Step(3);
  EXPECT_EQ(ActiveScreen(), "GameOver");  // under the overlay until black
  EXPECT_EQ(loadedBuildIndices, std::vector<int>{1});
  Black();
  EXPECT_EQ(ActiveScreen(), "none");
  SettleOn(0);
  Step();
  EXPECT_EQ(loadedBuildIndices, (std::vector<int>{1, 1}));
  EXPECT_EQ(ActiveScreen(), "TutorialNotice");
  EXPECT_TRUE(Has("fade.Hide"));
  EXPECT_FALSE(Has(kAdvert));
  EXPECT_FALSE(Has(kVisitMain));
  EXPECT_EQ(Player::Active(), nullptr);  // the old ball went with its scene
}

TEST_F(Flow, ReplayingLevelOneAfterCompletingItPlaysWithoutTheTutorial) {
  Launch();
  SettleOn(0);
  Play();
  ASSERT_EQ(ActiveScreen(), "TutorialNotice");
  Press(manager().m_TutorialNoticeMenu, "ContinueBtnClick");
  Win();
  ASSERT_EQ(PlayerState::Instance()->levelProgress(), 1);

  Press(manager().m_LevelCompletedMenu, "BackToMenuBtnClick");
  Black();
  ASSERT_EQ(ActiveScreen(), "MainMenu");
  Menu().SetSelectedLevel(1);
  SettleOn(0);
  Play();
  EXPECT_EQ(ActiveScreen(), "none");
  ASSERT_NE(Player::Active(), nullptr);
  EXPECT_EQ(Level::Active()->levelIndex(), 0);
  EXPECT_FALSE(manager().GamePaused());

  // The same in the next run, from the stored progress.
  Relaunch();
  Menu().SetSelectedLevel(1);
  SettleOn(0);
  Play();
  EXPECT_EQ(ActiveScreen(), "none");
  EXPECT_NE(Player::Active(), nullptr);
}

TEST_F(Flow, ProgressStoredOutsideTheBuildOpensOnLevelOne) {
  for (const int stored : {2147483647, 9, -1, -2147483647 - 1}) {
    SCOPED_TRACE(stored);
    Launch({{"LevelProgress", stored}});
    EXPECT_EQ(Menu().SelectedLevel(), 1);
    SettleOn(0);
    EXPECT_EQ(loadedBuildIndices.back(), 1);
    Play();
    EXPECT_EQ(ActiveScreen(), stored < 0 ? "TutorialNotice" : "none");
  }
}

TEST_F(Flow, CompletingAMiddleLevelContinuesToTheNext) {
  Launch({{"LevelProgress", 1}});
  EXPECT_EQ(Menu().SelectedLevel(), 2);
  SettleOn(1);
  Play();
  EXPECT_TRUE(Has("menu.Hide"));
  EXPECT_EQ(ActiveScreen(), "none");
  ASSERT_NE(Player::Active(), nullptr);

  Win();
  EXPECT_EQ(ActiveScreen(), "LevelCompleted");
  EXPECT_TRUE(manager().GamePaused());
  auto& completed = Model<LevelCompletedDataContext>(manager().m_LevelCompletedMenu);
  EXPECT_EQ(completed.CurrentLevel(), 2);
  EXPECT_EQ(completed.PlayBtnLabel(), "CONTINUE");
  EXPECT_TRUE(completed.PlayBtnClickable());
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 2);
  EXPECT_EQ(Store(data / "store.json", engine->log()).GetInt("LevelProgress"), 2);

  ClearJournal();
  Press(manager().m_LevelCompletedMenu, "ContinueBtnClick");
  Black();
  SettleOn(2);
  Step();
  // Play starts on level 3 without the menu; the fade lifts as it starts.
  EXPECT_EQ(ActiveScreen(), "none");
  ASSERT_NE(Player::Active(), nullptr);
  EXPECT_EQ(Level::Active()->levelIndex(), 2);
  EXPECT_FALSE(manager().GamePaused());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"fade.Start", "fade.Hide"}));
}

TEST_F(Flow, MenuAfterAMiddleLevelSelectsTheNextAndOffersAnAdvert) {
  Launch({{"LevelProgress", 1}});
  SettleOn(1);
  Play();
  Win();
  ClearJournal();
  Press(manager().m_LevelCompletedMenu, "BackToMenuBtnClick");
  Black();
  EXPECT_EQ(ActiveScreen(), "MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), 3);
  SettleOn(2);
  EXPECT_EQ(Player::Active(), nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"fade.Start", "fade.Hide", kVisitMain,
                                                 "analytics.CustomEvent ad_video", kAdvert}));
  EXPECT_TRUE(engine->log().Contains("Video ad placement: main menu"));
}

TEST_F(Flow, TheLastPlayableLevelEndsOnTheEndCardAndReturnsToLevelOne) {
  Launch({{"LevelProgress", 2}});
  EXPECT_EQ(Menu().SelectedLevel(), 3);
  SettleOn(2);
  Play();
  Win();
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 3);

  Press(manager().m_LevelCompletedMenu, "ContinueBtnClick");
  EXPECT_EQ(ActiveScreen(), "EndCard");
  EXPECT_FALSE(manager().m_LevelCompletedMenu->activeSelf());
  EXPECT_FALSE(Has("fade.Start"));

  ClearJournal();
  Press(manager().m_EndCardMenu, "BackToMenuBtnClick");
  Black();
  EXPECT_EQ(ActiveScreen(), "MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), 1);
  SettleOn(0);
  EXPECT_TRUE(Has(kAdvert));
  // Every level and the placeholder are open now.
  Menu().SetSelectedLevel(4);
  SettleOn(3);
}

TEST_F(Flow, MenuOnTheLastLevelsCompletedScreenReturnsToLevelOne) {
  Launch({{"LevelProgress", 2}});
  SettleOn(2);
  Play();
  Win();
  Press(manager().m_LevelCompletedMenu, "BackToMenuBtnClick");
  Black();
  EXPECT_EQ(Menu().SelectedLevel(), 1);
  SettleOn(0);
}

TEST_F(Flow, GameOverMenuReloadsTheSameLevelBehindTheMenu) {
  Launch({{"LevelProgress", 1}});
  SettleOn(1);
  Play();
  Die();
  Step(91);
  ASSERT_EQ(ActiveScreen(), "GameOver");
  ClearJournal();
  Press(manager().m_GameOverMenu, "BackToMenuBtnClick");
  Black();
  EXPECT_EQ(ActiveScreen(), "MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), 2);
  SettleOn(1);
  EXPECT_EQ(loadedBuildIndices, (std::vector<int>{2, 2}));
  EXPECT_EQ(Count(kAdvert), 1);
  EXPECT_EQ(Player::Active(), nullptr);
  EXPECT_TRUE(manager().GamePaused());
}

TEST_F(Flow, NoLevelSwitchWhilePlayRunsAndAdvertsOnlyOnReturnsToTheMenu) {
  Launch({{"LevelProgress", 3}});
  Menu().SetSelectedLevel(2);
  SettleOn(1);
  Play();
  manager().SwitchLevel(0);
  Step(3);
  EXPECT_EQ(Level::Active()->levelIndex(), 1);

  // Retry, Continue and Menu in turn: one advert, for the one return to the menu.
  Die();
  Step(91);
  Press(manager().m_GameOverMenu, "RetryBtnClick");
  Black();
  SettleOn(1);
  Step();
  Win();
  Press(manager().m_LevelCompletedMenu, "ContinueBtnClick");
  Black();
  SettleOn(2);
  Step();
  Die();
  Step(91);
  Press(manager().m_GameOverMenu, "BackToMenuBtnClick");
  Black();
  SettleOn(2);
  EXPECT_EQ(Count(kAdvert), 1);
  EXPECT_EQ(Count(kVisitMain), 2);  // the launch and the return
}

TEST_F(Flow, PlayWhileTheSelectionLoadsDoesNothing) {
  Launch({{"LevelProgress", 3}});
  SettleOn(0);
  Menu().SetSelectedLevel(2);  // level 1 is still active while level 2 loads
  ASSERT_NE(Level::Active(), nullptr);
  manager().OnStartGameBtn();
  EXPECT_FALSE(Has(kPlaySound));
  EXPECT_TRUE(manager().GamePaused());
  SettleOn(1);
  Step();
  Play();
  EXPECT_TRUE(Has(kPlaySound));
  ASSERT_NE(Player::Active(), nullptr);
  EXPECT_EQ(Player::Active()->gameObject()->scene()->buildIndex(), 2);
}

TEST_F(Flow, ASecondTransitionBeforeBlackIsIgnored) {
  Launch({{"LevelProgress", 1}});
  SettleOn(1);
  Play();
  Die();
  Step(91);
  ClearJournal();
  Press(manager().m_GameOverMenu, "RetryBtnClick");
  Press(manager().m_GameOverMenu, "BackToMenuBtnClick");  // the back key's Menu, say
  EXPECT_EQ(Count("fade.Start"), 1);
  Black();
  SettleOn(1);
  Step();
  // Retry went on: play restarted, no menu, no advert.
  EXPECT_EQ(ActiveScreen(), "none");
  ASSERT_NE(Player::Active(), nullptr);
  EXPECT_FALSE(Has(kAdvert));
  // The next transition works again.
  Die();
  Step(91);
  Press(manager().m_GameOverMenu, "BackToMenuBtnClick");
  Black();
  EXPECT_EQ(ActiveScreen(), "MainMenu");
}

TEST_F(Flow, GameOverShowsTheHeightReachedAndTheBestSoFar) {
  Launch({{"LevelProgress", 1}});
  SettleOn(1);
  // The level's band is -5 … 20; each attempt lifts the ball by hand, then it dies.
  struct Attempt {
    float y;
    int reached;
    int best;
  };
  const Attempt attempts[] = {{7.5f, 50, 50}, {2.5f, 30, 50}, {30.0f, 100, 100}};
  bool first = true;
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.y);
    if (first) {
      Play();
    } else {
      Press(manager().m_GameOverMenu, "RetryBtnClick");
      Black();
      SettleOn(1);
    }
    first = false;
    ASSERT_NE(Player::Active(), nullptr);
    Player::Active()->transform().SetPosition({0.0f, a.y, 0.0f});
    Step();
    Player::Active()->transform().SetPosition({0.0f, -4.0f, 0.0f});
    Step();
    Die();
    Step(91);
    auto& over = Model<GameOverDataContext>(manager().m_GameOverMenu);
    EXPECT_EQ(over.HeightReached(), a.reached);
    EXPECT_EQ(over.BestHeight(), a.best);
    EXPECT_EQ(Store(data / "store.json", engine->log()).GetInt("BestHeightPercent_2"), a.best);
  }
}

TEST_F(Flow, ABrokenOrLevelLessSceneIsReportedAndTheMenuLoadsOthers) {
  WriteAssets();
  launched = true;
  assets.Write("l2.json", R"({"name": "Level 2", "objects": [{"name": 7}]})");
  assets.Write("l3.json", R"({"name": "Level 3", "objects": [{"name": "No level here"}]})");
  Launch({{"LevelProgress", 2}});  // level 3 is selected first
  Step(3);
  EXPECT_FALSE(manager().levelLoadPending());
  EXPECT_TRUE(engine->log().Contains("l3.json (build index 3) has no Level object")) << FormatLog();
  Menu().SetSelectedLevel(2);
  Step(3);
  EXPECT_FALSE(manager().levelLoadPending());
  EXPECT_TRUE(engine->log().Contains("l2.json")) << FormatLog();
  EXPECT_EQ(engine->scenes().GetSceneByBuildIndex(3), nullptr) << "the level-less scene went";
  Menu().SetSelectedLevel(1);
  SettleOn(0);

  // Continue into the broken level returns to the menu rather than staying black.
  Play();
  Win();
  Press(manager().m_LevelCompletedMenu, "ContinueBtnClick");
  Black();
  Step(3);
  EXPECT_EQ(ActiveScreen(), "MainMenu");
  EXPECT_TRUE(Has("fade.Hide"));
  EXPECT_FALSE(manager().levelLoadPending());
}
