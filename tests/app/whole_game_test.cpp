// The whole game on the shipped assets, played through the real screens: taps go down at the
// centre of a named UI object and up a frame later, through the engine's input step, as a
// finger would; the back key is Escape. The outside services are recorders.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/game_types.h"
#include "app/options.h"
#include "flow/game_manager.h"
#include "gameplay/level.h"
#include "gameplay/level_document.h"
#include "gameplay/player.h"
#include "platform/binding/property_binding.h"
#include "platform/binding/view_model_holder.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"
#include "screens/editor_screen.h"
#include "screens/main_menu.h"
#include "screens/screen_list.h"
#include "session/game_settings.h"
#include "session/player_state.h"
#include "support/service_recorders.h"
#include "support/temp_dir.h"

namespace {

constexpr int kWidth = 360, kHeight = 640;  // a small phone in portrait
constexpr float kFrame = 1.0f / 60.0f;

class WholeGame : public ::testing::Test {
 protected:
  /// A new launch on the same data folder; `storeInts` seeds the store first.
  void Launch(const nlohmann::json& storeInts = nullptr) {
    engine.reset();
    if (!storeInts.is_null())
      std::ofstream(data / "store.json") << nlohmann::json{{"ints", storeInts}}.dump();
    engine = std::make_unique<Engine>(
        EngineConfig{INNERLINE_ASSETS_DIR, data.path(), RegisterGameTypes});
    engine->log().SetEcho(true, false);
    services = std::make_unique<ServiceRecorders>(*engine);
    services->ads->initialized = true;
    services->ads->readyPlacement = "video";
    InstallGamePorts();
    Screen::SetSize(kWidth, kHeight);
    ASSERT_NE(engine->scenes().LoadSceneImmediate(0, LoadSceneMode::Single), nullptr);
    Step();
  }
  /// Consent given, and progress `progress`.
  void LaunchConsented(int progress = 0) {
    Launch({{"PrivacyPolicyAccepted", 1}, {"LevelProgress", progress}});
  }
  void TearDown() override { engine.reset(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine->input().BeginFrame();
      for (auto& a : pending) a();
      pending.clear();
      engine->Frame(kFrame);
    }
  }
  template <class F>
  bool StepUntil(F done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) Step();
    return done();
  }
  std::string ScreenName() const {
    const GameObject* s =
        GameManager::Instance() ? GameManager::Instance()->ActiveScreen() : nullptr;
    return s ? s->name() : "none";
  }
  /// Waits until `name` is the screen showing and no level load is pending.
  void WaitFor(const std::string& name) {
    ASSERT_TRUE(StepUntil([&] {
      return ScreenName() == name && !GameManager::Instance()->levelLoadPending();
    })) << "waiting for "
        << name << ", showing " << ScreenName();
    Step(30);  // its show animation
  }
  /// The screen pixel (origin lower left) at the centre of the UI object at `path`.
  bool Centre(const std::string& path, Vector2& out) const {
    std::vector<Canvas*> canvases;
    Canvas::SortedCanvases(canvases);
    for (const Canvas* c : canvases)
      for (const UiNode& n : c->nodes())
        if (n.object && n.object->activeInHierarchy() && HierarchyPath(*n.object) == path) {
          const Vector3 p = n.localToScreen.MultiplyPoint(Vector3(n.localRect.center()));
          out = {p.x, p.y};
          return true;
        }
    return false;
  }
  /// A finger down at the object's centre, up a frame later.
  void Tap(const std::string& path) {
    Vector2 at;
    ASSERT_TRUE(Centre(path, at)) << "no visible UI object " << path;
    pending.push_back([this, at] { engine->input().TouchDown(0, at); });
    Step();
    pending.push_back([this, at] { engine->input().TouchUp(0, at); });
    Step();
  }
  /// A finger down on the object, moved `dx` pixels sideways in `steps` frames, then lifted.
  void Drag(const std::string& path, float dx, int steps) {
    Vector2 at;
    ASSERT_TRUE(Centre(path, at)) << "no visible UI object " << path;
    pending.push_back([this, at] { engine->input().TouchDown(0, at); });
    Step();
    for (int i = 1; i <= steps; ++i) {
      const Vector2 p{at.x + dx * static_cast<float>(i) / static_cast<float>(steps), at.y};
      pending.push_back([this, p] { engine->input().TouchMove(0, p); });
      Step();
    }
    const Vector2 end{at.x + dx, at.y};
    pending.push_back([this, end] { engine->input().TouchUp(0, end); });
    Step();
  }
  /// Space held in the frames that `holds` names ("127,187,300-310") of a level run on its own,
  /// for a ball made in the frame just run, then `after` more frames. That ball runs two
  /// frames ahead of a level run's, whose level starts (and makes its ball) in frame 1 and whose
  /// ball first updates after that: the next frame plays the level run's frame 3.
  void PlayHolds(const std::string& holds, int after) {
    std::vector<std::pair<int, int>> ranges;
    ASSERT_TRUE(ParseRanges(holds, ranges)) << holds;
    int last = 0;
    for (const auto& r : ranges) last = std::max(last, r.second);
    for (int frame = 3; frame <= last + after; ++frame) {
      bool held = false;
      for (const auto& [a, b] : ranges) held |= frame >= a && frame <= b;
      pending.push_back([this, held] {
        if (held)
          engine->input().KeyDown(KeyCode::Space);
        else if (engine->input().GetKey(KeyCode::Space))
          engine->input().KeyUp(KeyCode::Space);
      });
      Step();
    }
  }
  void BackKey() {
    pending.push_back([this] { engine->input().KeyDown(KeyCode::Escape); });
    Step();
    pending.push_back([this] { engine->input().KeyUp(KeyCode::Escape); });
    Step();
  }
  MainMenuDataContext& Menu() const {
    return *GameManager::Instance()
                ->m_MainMenu->GetComponent<ViewModelHolder>()
                ->GetViewModel<MainMenuDataContext>();
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(
        std::count(services->journal->begin(), services->journal->end(), entry));
  }
  int ActiveLevelIndex() const { return Level::Active() ? Level::Active()->levelIndex() : -1; }
  void Die() {
    ASSERT_NE(Player::Active(), nullptr);
    Player::Active()->Die();
  }
  void Win() {
    ASSERT_NE(Player::Active(), nullptr);
    Player::Active()->Win();
  }
  /// N, the placeholder included; an engine must run.
  int NumLevels() const { return GameSettings::Instance()->numLevels(); }

  TempDir data;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<ServiceRecorders> services;
  std::vector<std::function<void()>> pending;  // input of the next frame
};

const char* const kVisitMain = R"(analytics.CustomEvent screen_visit {"screen_name":"main"})";
const char* const kVisitPrivacy =
    R"(analytics.CustomEvent screen_visit {"screen_name":"privacy_policy"})";
const char* const kAdvert = "ads.Show video";

}  // namespace

TEST_F(WholeGame, FirstLaunchTakesConsentThroughThePrivacyNotice) {
  Launch();
  WaitFor("PrivacyNotice");
  EXPECT_EQ(Count(kVisitPrivacy), 1);
  EXPECT_EQ(ActiveLevelIndex(), 0) << "level 1 loads behind the notice";

  // Cancel, and the back key that presses it: the app goes to the background, the notice stays.
  Tap("Canvas/PrivacyNotice/Panel/CancelButton");
  BackKey();
  EXPECT_EQ(services->host->movedToBack, 2);
  EXPECT_EQ(ScreenName(), "PrivacyNotice");

  // The policy link opens the settings' address.
  Tap("Canvas/PrivacyNotice/Panel/PolicyLink");
  EXPECT_EQ(services->host->urls,
            std::vector<std::string>{GameSettings::Instance()->privacyPolicyUrl()});

  // Continue without all three consents stores nothing.
  Tap("Canvas/PrivacyNotice/Panel/AgreeToggle");
  Tap("Canvas/PrivacyNotice/Panel/AgeToggle");
  Tap("Canvas/PrivacyNotice/Panel/ContinueButton");
  Step(20);
  EXPECT_EQ(ScreenName(), "PrivacyNotice");
  EXPECT_FALSE(engine->store().HasKey("PrivacyPolicyAccepted"));

  Tap("Canvas/PrivacyNotice/Panel/DataToggle");
  Tap("Canvas/PrivacyNotice/Panel/ContinueButton");
  WaitFor("MainMenu");
  EXPECT_EQ(Count(kVisitMain), 1);
  Store onDisk(data / "store.json", engine->log());
  EXPECT_EQ(onDisk.GetInt("PrivacyPolicyDataConsentGiven"), 1);
  EXPECT_EQ(onDisk.GetString("PrivacyPolicyConsent_V0").size(), 20u);

  Launch();
  EXPECT_EQ(ScreenName(), "MainMenu");
  EXPECT_EQ(Count(kVisitPrivacy), 0);
}

TEST_F(WholeGame, TheTutorialComesBeforePlayAndAgainOnRetry) {
  LaunchConsented();
  WaitFor("MainMenu");
  Tap("Canvas/MainMenu/Bottom/PlayButton");
  WaitFor("TutorialNotice");
  EXPECT_EQ(Player::Active(), nullptr);
  Tap("Canvas/TutorialNotice/Panel/ContinueButton");
  ASSERT_TRUE(StepUntil([] { return Player::Active() != nullptr; }));
  EXPECT_EQ(ScreenName(), "none");

  Die();
  WaitFor("GameOver");
  Tap("Canvas/GameOver/Panel/RetryButton");
  WaitFor("TutorialNotice");
  EXPECT_EQ(Count(kAdvert), 0);
}

TEST_F(WholeGame, WinningSavesProgressAndContinueStartsTheNextLevel) {
  LaunchConsented();
  WaitFor("MainMenu");
  Tap("Canvas/MainMenu/Bottom/PlayButton");
  WaitFor("TutorialNotice");
  Tap("Canvas/TutorialNotice/Panel/ContinueButton");
  ASSERT_TRUE(StepUntil([] { return Player::Active() != nullptr; }));
  Win();
  WaitFor("LevelCompleted");
  EXPECT_EQ(Store(data / "store.json", engine->log()).GetInt("LevelProgress"), 1);

  Tap("Canvas/LevelCompleted/Panel/ContinueButton");
  ASSERT_TRUE(StepUntil([&] { return ActiveLevelIndex() == 1 && Player::Active(); }));
  EXPECT_EQ(ScreenName(), "none");
  EXPECT_EQ(Count(kAdvert), 0);

  // The next launch offers level 2.
  Launch();
  WaitFor("MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), 2);
  EXPECT_EQ(ActiveLevelIndex(), 1);
}

TEST_F(WholeGame, MenuFromAResultScreenOffersAnAdvertAndTheBackKeyPressesMenu) {
  LaunchConsented(1);
  WaitFor("MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), 2);
  Tap("Canvas/MainMenu/Bottom/PlayButton");
  ASSERT_TRUE(StepUntil([] { return Player::Active() != nullptr; }));

  // The back key during play sends the app to the background; play goes on.
  ASSERT_TRUE(StepUntil([&] { return ScreenName() == "none"; }));  // the menu's hide animation
  BackKey();
  EXPECT_EQ(services->host->movedToBack, 1);
  EXPECT_EQ(ScreenName(), "none");
  EXPECT_FALSE(GameManager::Instance()->GamePaused());

  // On the game-over screen it presses Menu and keeps the app in front.
  Die();
  WaitFor("GameOver");
  BackKey();
  WaitFor("MainMenu");
  EXPECT_EQ(services->host->movedToBack, 1);
  EXPECT_EQ(Menu().SelectedLevel(), 2);
  EXPECT_EQ(Count(kAdvert), 1);
}

TEST_F(WholeGame, TheLastPlayableLevelEndsOnTheEndCard) {
  LaunchConsented();
  LaunchConsented(NumLevels() - 2);
  WaitFor("MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), NumLevels() - 1);
  Tap("Canvas/MainMenu/Bottom/PlayButton");
  ASSERT_TRUE(StepUntil([] { return Player::Active() != nullptr; }));
  Win();
  WaitFor("LevelCompleted");
  Tap("Canvas/LevelCompleted/Panel/ContinueButton");
  WaitFor("EndCard");
  Tap("Canvas/EndCard/Panel/MenuButton");
  WaitFor("MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), 1);
  EXPECT_EQ(ActiveLevelIndex(), 0);
  EXPECT_EQ(Count(kAdvert), 1);
}

TEST_F(WholeGame, ThePlaceholderIsOfferedButNotPlayed) {
  LaunchConsented();
  LaunchConsented(NumLevels() - 1);
  WaitFor("MainMenu");
  // Swipe the carousel left until the last element, the placeholder, is under its centre.
  for (int swipe = 0; swipe < 4 * NumLevels() && Menu().SelectedLevel() < NumLevels(); ++swipe) {
    Drag("Canvas/MainMenu/Bottom/Carousel", -120.0f, 12);
    Step(30);
  }
  ASSERT_EQ(Menu().SelectedLevel(), NumLevels());
  EXPECT_FALSE(Menu().PlayBtnClickable());
  WaitFor("MainMenu");
  EXPECT_TRUE(Level::Active()->isDummy());
  const size_t calls = services->journal->size();
  Tap("Canvas/MainMenu/Bottom/PlayButton");
  Step(30);
  EXPECT_EQ(ScreenName(), "MainMenu");
  EXPECT_EQ(Player::Active(), nullptr);
  for (size_t i = calls; i < services->journal->size(); ++i)
    EXPECT_NE((*services->journal)[i], "sfx.Play PlayButton");
}

namespace {

// The winning schedule of level 1 for a run of that level on its own (its ball's first frame is
// frame 1): the shipped replays when the build has them, else the recorded command-line run.
std::string LevelOneWinningHolds() {
  if (std::ifstream replays("assets/levels/replays.json"); replays) {
    const nlohmann::json j = nlohmann::json::parse(replays, nullptr, false);
    if (j.is_object() && j.contains("1") && j["1"].is_string()) return j["1"].get<std::string>();
  }
  std::ifstream cases("tests/runs/cases.txt");
  for (std::string line; std::getline(cases, line);) {
    const std::string tag = "level1-win:", hold = "--hold ";
    if (line.rfind(tag, 0) != 0) continue;
    const size_t at = line.find(hold) + hold.size();
    return line.substr(at, line.find(' ', at) - at);
  }
  return "";
}

}  // namespace

TEST_F(WholeGame, LevelOneIsWonByItsSchedulePlayedFromTheTutorialsContinue) {
  const std::string holds = LevelOneWinningHolds();
  ASSERT_FALSE(holds.empty()) << "no winning schedule of level 1 found";
  LaunchConsented();
  WaitFor("MainMenu");
  Tap("Canvas/MainMenu/Bottom/PlayButton");
  WaitFor("TutorialNotice");
  // The click comes with the finger's lift: the ball is made in that frame, its frame 1.
  Tap("Canvas/TutorialNotice/Panel/ContinueButton");
  ASSERT_NE(Player::Active(), nullptr);
  PlayHolds(holds, 90);
  EXPECT_TRUE(Player::Active() == nullptr || Player::Active()->won());
  WaitFor("LevelCompleted");
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 1);
}

// A 16:9 window shows the game in its camera's portrait column. Level 2, started from the menu
// and played through its winning schedule, keeps the whole ball inside the camera's view on
// every frame (at the window's own shape the view was too short and the ball left it).
TEST_F(WholeGame, TheBallStaysInTheViewOfASixteenByNineWindowThroughAWinningRun) {
  std::string holds;
  if (std::ifstream replays("assets/levels/replays.json"); replays) {
    const nlohmann::json j = nlohmann::json::parse(replays, nullptr, false);
    if (j.is_object() && j.contains("2") && j["2"].is_string()) holds = j["2"].get<std::string>();
  }
  if (holds.empty()) GTEST_SKIP() << "no winning schedule of level 2 in assets/levels/replays.json";
  std::vector<std::pair<int, int>> ranges;
  ASSERT_TRUE(ParseRanges(holds, ranges)) << holds;
  int last = 0;
  for (const auto& r : ranges) last = std::max(last, r.second);

  LaunchConsented(1);
  ASSERT_NE(Camera::main(), nullptr);
  const PixelRect column = Camera::main()->ViewColumn(1280, 720);
  ASSERT_LT(column.width, 1280) << "the camera keeps no portrait column";
  Screen::SetSize(column.width, column.height);
  WaitFor("MainMenu");
  ASSERT_EQ(Menu().SelectedLevel(), 2);
  Tap("Canvas/MainMenu/Bottom/PlayButton");
  ASSERT_TRUE(StepUntil([] { return Player::Active() != nullptr; }));

  int checked = 0;
  for (int frame = 3; frame <= last + 120 && Player::Active() && !Player::Active()->won();
       ++frame) {
    bool held = false;
    for (const auto& [a, b] : ranges) held |= frame >= a && frame <= b;
    pending.push_back([this, held] {
      if (held)
        engine->input().KeyDown(KeyCode::Space);
      else if (engine->input().GetKey(KeyCode::Space))
        engine->input().KeyUp(KeyCode::Space);
    });
    Step();
    const Player* ball = Player::Active();
    const Camera* camera = Camera::main();
    if (!ball || !camera) break;
    const Vector3 b = ball->transform().position(), c = camera->transform().position();
    const float halfHeight = camera->orthographicSize;
    const float halfWidth = halfHeight * camera->aspect();
    EXPECT_LE(std::fabs(b.x - c.x) + ball->radius, halfWidth) << "frame " << frame;
    EXPECT_LE(std::fabs(b.y - c.y) + ball->radius, halfHeight) << "frame " << frame;
    ++checked;
  }
  EXPECT_GT(checked, last);
  ASSERT_NE(Player::Active(), nullptr);
  EXPECT_TRUE(Player::Active()->won());
}

// The level editor in the whole game: opened from the menu's EDIT button, edited by touch (a
// wall dragged and snapped, a piece's end handle dragged), undone and redone by its buttons,
// test-played to a death and to a win and back to the editor as it was left, with no progress
// recorded, and left for the menu with its level again behind it.
class WholeGameEditor : public WholeGame {
 protected:
  EditorScreen& Editor() const {
    return *GameManager::Instance()->m_Editor->GetComponent<EditorScreen>();
  }
  EditorView& View() const {
    return *GameManager::Instance()->m_Editor->GetComponentInChildren<EditorView>();
  }
  /// A finger down at world point `from` of the editor's view, moved to `to` in steps, lifted.
  void DragWorld(Vector2 from, Vector2 to) {
    const Vector2 a = View().WorldToScreen(from);
    const Vector2 b = View().WorldToScreen(to);
    pending.push_back([this, a] { engine->input().TouchDown(0, a); });
    Step();
    for (int i = 1; i <= 8; ++i) {
      const Vector2 p = a + (b - a) * (static_cast<float>(i) / 8.0f);
      pending.push_back([this, p] { engine->input().TouchMove(0, p); });
      Step();
    }
    pending.push_back([this, b] { engine->input().TouchUp(0, b); });
    Step(2);
  }
  void TapWorld(Vector2 at) { DragWorld(at, at); }
  const EditorWall& WallAt(int i) const {
    return Editor().document().data().walls[static_cast<size_t>(i)];
  }
};

TEST_F(WholeGameEditor, EditsByTouchUndoesTestPlaysAndComesBackAsItWasLeft) {
  LaunchConsented(3);
  WaitFor("MainMenu");
  const int selected = Menu().SelectedLevel();
  Tap("Canvas/MainMenu/EditorButton");
  WaitFor("Editor");

  // Wall 1 starts at (-1.5, 3.5): grabbed at (-1.5, 5) and moved by (1.1, 0.4), it snaps to
  // the grid at (-0.5, 4).
  DragWorld({-1.5f, 5.0f}, {-0.4f, 5.4f});
  EXPECT_EQ(WallAt(1).position, Vector2(-0.5f, 4.0f));
  Tap("Canvas/Editor/Panel/TopBar/Undo");
  EXPECT_EQ(WallAt(1).position, Vector2(-1.5f, 3.5f));
  Tap("Canvas/Editor/Panel/TopBar/Redo");
  EXPECT_EQ(WallAt(1).position, Vector2(-0.5f, 4.0f));

  // The start wall selected by a tap; its end handle dragged up one unit lengthens it by 100.
  TapWorld({1.5f, 2.0f});
  ASSERT_EQ(Editor().selection().kind, EditorSelection::Kind::Wall);
  ASSERT_TRUE(View().HandlePosition(EditorView::Handle::PieceEnd));
  DragWorld(*View().HandlePosition(EditorView::Handle::PieceEnd), {1.5f, 5.0f});
  EXPECT_EQ(WallAt(0).parts[0].length, 500.0f);
  const LevelDocumentData edited = Editor().document().data();

  // Test-play, a death: back in the editor with the level as it was left.
  for (const bool win : {false, true}) {
    SCOPED_TRACE(win ? "a win" : "a death");
    Tap("Canvas/Editor/Panel/TopBar/Play");
    ASSERT_TRUE(
        StepUntil([&] { return Player::Active() && !GameManager::Instance()->GamePaused(); }));
    EXPECT_TRUE(Editor().testPlaying());
    if (win)
      Win();
    else
      Die();
    ASSERT_TRUE(StepUntil([&] { return !Editor().testPlaying(); }, 300));
    Step(2);  // the editor's controls laid out again
    EXPECT_TRUE(Editor().document().data() == edited);
    EXPECT_EQ(ScreenName(), "Editor");
    EXPECT_NE(Editor().status().find(win ? "You reached the goal" : "The ball was lost"),
              std::string::npos)
        << Editor().status();
  }
  EXPECT_EQ(PlayerState::Instance()->levelProgress(), 3);  // no progress from a test-play

  // Back to the menu: its selection, and that level loaded behind it again.
  Tap("Canvas/Editor/Panel/TopBar/Menu");
  WaitFor("MainMenu");
  EXPECT_EQ(Menu().SelectedLevel(), selected);
  EXPECT_EQ(ActiveLevelIndex(), selected - 1);
}
