#include "monkey/monkey.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "app/game_app.h"
#include "app/game_status.h"
#include "app/input_script.h"
#include "app/options.h"
#include "flow/game_manager.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/binding/property_binding.h"
#include "platform/binding/view_model_holder.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_input.h"
#include "screens/editor_screen.h"
#include "screens/game_over.h"
#include "screens/level_completed.h"
#include "screens/main_menu.h"
#include "screens/ui_level_scroll_panel.h"

namespace {

// Bounds of "not stuck", in frames at 1/60 s. The longest honest wait between a screen and play
// is a death's 1.5 s before the game-over screen, or a fade of 0.35 s plus a level load.
constexpr int kMaxBetween = 240;    // neither a screen nor play
constexpr int kMaxFading = 360;     // the black overlay showing
constexpr int kMaxLoading = 360;    // a level load pending
constexpr int kSettledFrames = 40;  // a screen unchanged this long has finished showing
constexpr int kLeadOnFrames = 300;  // a pressed button has this long to change the screen
constexpr int kProbeFrames = 600;   // closing an advert and giving consent take at most this
constexpr const char* kCarousel = "Canvas/MainMenu/Bottom/Carousel";

/// Seeded choices; the same seed gives the same numbers with any standard library.
class Rng {
 public:
  explicit Rng(uint64_t seed) : mGen(seed) {}
  int Below(int n) { return static_cast<int>(mGen() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  float Fraction() { return static_cast<float>(mGen() >> 40) / 16777216.0f; }
  bool Chance(double p) { return static_cast<double>(mGen() >> 11) * 0x1.0p-53 < p; }

 private:
  std::mt19937_64 mGen;
};

/// A point of the window as a fraction of its size, origin top left (the script's touches).
struct Spot {
  float x = 0.5f, y = 0.5f;
};

/// A UI element that takes presses, as the last layout placed it.
struct Target {
  std::string path;
  Matrix4x4 localToScreen;
  Rect localRect;
  bool carousel = false;
};

std::string TouchLine(int frame, const char* phase, Spot s) {
  char text[128];
  std::snprintf(text, sizeof text, R"({"frame":%d,"touch":"%s","x":%.4f,"y":%.4f})", frame, phase,
                s.x, s.y);
  return text;
}

std::string KeyLine(int frame, const char* key, bool down) {
  char text[96];
  std::snprintf(text, sizeof text, R"({"frame":%d,"key":"%s","down":%s})", frame, key,
                down ? "true" : "false");
  return text;
}

/// Screen pixels (origin bottom left) as a window fraction, inside the window.
Spot SpotOfPixel(Vector2 p) {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {std::clamp(p.x / w, 0.0f, 1.0f), std::clamp(1.0f - p.y / h, 0.0f, 1.0f)};
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The level number a result screen's view-model of type T names; 0 without one.
template <class T>
int CurrentLevelOf(GameObject* screen) {
  auto* holder = screen ? screen->GetComponent<ViewModelHolder>() : nullptr;
  const T* model = holder ? holder->GetViewModel<T>() : nullptr;
  return model ? model->CurrentLevel() : 0;
}

/// The levels before the placeholder, from the build list (the persistent scene first).
int PlayableLevels() {
  const nlohmann::json build = nlohmann::json::parse(
      ReadText(std::filesystem::path(INNERLINE_ASSETS_DIR) / "build.json"), nullptr, false);
  if (!build.is_object() || !build["scenes"].is_array()) return 1;
  return std::max(1, static_cast<int>(build["scenes"].size()) - 2);
}

/// The shipped winning schedules, level number to --hold ranges; empty when none are shipped.
std::map<int, std::vector<std::pair<int, int>>> WinningSchedules() {
  std::map<int, std::vector<std::pair<int, int>>> out;
  const nlohmann::json replays = nlohmann::json::parse(
      ReadText(std::filesystem::path(INNERLINE_ASSETS_DIR) / "levels/replays.json"), nullptr,
      false);
  if (!replays.is_object()) return out;
  for (auto it = replays.begin(); it != replays.end(); ++it) {
    std::vector<std::pair<int, int>> ranges;
    if (it.value().is_string() && ParseRanges(it.value().get<std::string>(), ranges))
      out[std::atoi(it.key().c_str())] = ranges;
  }
  return out;
}

class Monkey {
 public:
  explicit Monkey(const MonkeyOptions& options)
      : mOptions(options),
        mRng(options.seed),
        mSchedules(WinningSchedules()),
        mPlayable(PlayableLevels()) {}

  MonkeyReport Run();

 private:
  enum class Mode { Random, Replay, Probe };
  struct Planned {
    std::string line;
    int space = -1;  // a Space line: 1 down, 0 up
  };

  void SeedStore();
  void Observe(int frame);
  void Act(int frame);
  void Emit(int frame);
  void Fail(int frame, const std::string& what);

  // What the game shows.
  std::string StateName() const;
  std::string DescribeGame() const;
  std::vector<Target> ShownTargets() const;
  bool Locate(const std::string& path, Spot& out) const;
  const Toggle* ShownToggle(const std::string& path) const;
  MainMenuDataContext* Menu() const;

  // Random input.
  void PlanGesture(int frame);
  void PlanKeys(int frame);
  Spot RandomSpot();
  Spot RandomSpotIn(const Target& t);
  void PlanTap(int frame, Spot at, int length);
  void PlanDrag(int frame, Spot from, Spot to, int steps);
  void Plan(int frame, std::string line, int space = -1) {
    mPlan[frame].push_back({std::move(line), space});
  }

  // The modes besides random play.
  bool StartReplay(int frame);
  void ReplayStep(int frame);
  bool ReadyToProbe(int frame) const;
  void ProbeStep(int frame);
  void PressForProbe(int frame);
  bool Arrived(const std::string& state) const;
  void CheckLevelShown(int frame);
  int ShownLevel(const std::string& state) const;

  MonkeyOptions mOptions;
  Rng mRng;
  std::map<int, std::vector<std::pair<int, int>>> mSchedules;
  int mPlayable;  // levels before the placeholder
  MonkeyReport mReport;
  std::unique_ptr<GameApp> mApp;
  std::shared_ptr<InputScript> mFrameScript = std::make_shared<InputScript>();
  std::map<int, std::vector<Planned>> mPlan;  // script lines by frame, not yet run
  bool mSpace = false;                        // Space held by the script

  Mode mMode = Mode::Random;
  int mFingerUpAt = 0;    // the frame finger 0 last goes up in
  int mFingerFreeAt = 1;  // first frame finger 0 may go down for a new gesture
  int mSpaceFreeAt = 1;
  int mEscapeFreeAt = 1;
  int mNextProbeAt = 0;

  // Observation of the frame just run.
  std::string mState, mLastScreen = "none";
  int mStable = 0, mBetween = 0, mFading = 0, mLoading = 0, mDecided = 0;
  size_t mLogSeen = 0;
  std::deque<std::string> mTrail;  // the last state changes, "frame:state", for failures
  bool mHadBall = false;
  int mNewBallFrame = -1;  // the frame the latest ball appeared in

  // Replay: the ball's first frame and the schedule it plays.
  int mBallFrame = 0;
  std::vector<std::pair<int, int>> mReplay;

  // Probe: the screen it started on, what it pressed, when it must have led on.
  std::string mProbeScreen, mProbePressed;
  int mProbeDeadline = 0, mProbeNextPress = 0;
  std::vector<std::string> mExpect;  // the states the press may lead to
  int mExpectLevel = 0;              // the level shown there; 0: any
  int mFromLevel = 0;                // the menu's selection before a carousel press
  bool mProbePressedFinal = false;   // the screen's own button (not an advert or a consent)
  bool mProbeSawLoading = false;     // a level load came after that press
};

// ---- The run ---------------------------------------------------------------------------------

MonkeyReport Monkey::Run() {
  SeedStore();
  mNextProbeAt = mRng.Between(200, 1200);
  Options o;
  o.headless = true;
  o.frames = mOptions.frames;
  o.input = "monkey";
  o.dataDir = mOptions.dataDir.string();
  mApp = std::make_unique<GameApp>(o);
  mApp->SetInputScript(mFrameScript);
  if (mApp->Start(std::make_unique<HeadlessBackend>(o.dt, [this](int) { return mSpace; })) != 0) {
    Fail(0, "the game did not start");
    return mReport;
  }
  if (mOptions.afterStart) mOptions.afterStart();
  for (int frame = 1; frame <= mOptions.frames && mReport.failure.empty(); ++frame) {
    Act(frame);
    mApp->Tick();
    if (mApp->frames() != frame) {
      Fail(frame, "the frame did not run");
      break;
    }
    Observe(frame);
  }
  mReport.frames = mApp->frames();
  mReport.summary = SummaryLine(mApp->frames());
  mApp.reset();
  return mReport;
}

/// The store the seed starts from: a first launch, or consent given and some levels done (the
/// last playable level next, so the end card is a win away).
void Monkey::SeedStore() {
  const int playable = mPlayable;
  int progress = -1;
  switch (mRng.Below(4)) {
    case 0:
      break;
    case 1:
      progress = 0;
      break;
    case 2:
      progress = mRng.Between(1, playable);
      break;
    default:
      progress = playable - 1;
      break;
  }
  if (progress < 0) return;
  mReport.store =
      nlohmann::json{{"ints", {{"PrivacyPolicyAccepted", 1}, {"LevelProgress", progress}}}}.dump();
  std::ofstream(mOptions.dataDir / "store.json", std::ios::binary) << mReport.store;
}

void Monkey::Fail(int frame, const std::string& what) {
  if (!mReport.failure.empty()) return;
  mReport.failure = "frame " + std::to_string(frame) + " (" + mState + "): " + what + "; lately";
  for (const std::string& step : mTrail) mReport.failure += " " + step;
  mReport.failure += "; " + DescribeGame();
}

// ---- Observation -----------------------------------------------------------------------------

std::string Monkey::StateName() const {
  const GameManager* gm = GameManager::Instance();
  if (!gm) return "none";
  if (const GameObject* screen = gm->ActiveScreen()) return screen->name();
  if (Player::Active() && !gm->GamePaused()) return "play";
  return "between";
}

/// What a failure report needs to know of the game's state.
std::string Monkey::DescribeGame() const {
  const GameManager* gm = GameManager::Instance();
  const Level* level = Level::Active();
  const MainMenuDataContext* menu = Menu();
  std::string out = "level ";
  out += level
             ? std::to_string(level->levelIndex() + 1) + (level->isDummy() ? " (placeholder)" : "")
             : "none";
  if (gm)
    out += ", selected " + std::to_string(gm->selectedLevelIdx() + 1) +
           (gm->levelLoadPending() ? ", loading" : "") + (gm->GamePaused() ? ", paused" : "");
  if (menu)
    out += ", menu on " + std::to_string(menu->SelectedLevel()) +
           (menu->PlayBtnClickable() ? "" : " (play off)");
  if (mApp->engine().services().ads().IsShowing()) out += ", advert showing";
  if (const Player* ball = Player::Active())
    out += std::string(", ball") + (ball->dead() ? " dead" : "") + (ball->won() ? " won" : "");
  return out;
}

/// After each frame: no error logged, and the game on a screen or in play, within bounds.
void Monkey::Observe(int frame) {
  const std::vector<LogLine>& log = mApp->engine().log().lines();
  for (; mLogSeen < log.size(); ++mLogSeen)
    if (log[mLogSeen].level == LogLevel::Error)
      Fail(frame, "logged an error: " + log[mLogSeen].text);

  const std::string state = StateName();
  mStable = state == mState ? mStable + 1 : 0;
  if (state != mState) {
    if (state == "LevelCompleted") ++mReport.wins;
    mTrail.push_back(std::to_string(frame) + ":" + state);
    if (mTrail.size() > 12) mTrail.pop_front();
  }
  mState = state;
  mReport.states.insert(state);
  if (state != "play" && state != "between") mLastScreen = state;
  const GameManager* gm = GameManager::Instance();
  if (!gm) return Fail(frame, "no game manager");

  mBetween = state == "between" ? mBetween + 1 : 0;
  mReport.longestBetween = std::max(mReport.longestBetween, mBetween);
  mFading = gm->m_FadeToBlack && gm->m_FadeToBlack->activeInHierarchy() ? mFading + 1 : 0;
  mLoading = gm->levelLoadPending() ? mLoading + 1 : 0;
  const Player* decided = Player::Active();
  // A won ball is dead too: either way a result screen is due.
  mDecided = decided && decided->dead() && !gm->ActiveScreen() ? mDecided + 1 : 0;
  if (mBetween > kMaxBetween)
    Fail(frame, "no screen shows and no ball plays for " + std::to_string(mBetween) +
                    " frames, since " + mLastScreen);
  if (mDecided > kMaxBetween)
    Fail(frame,
         "the attempt was decided " + std::to_string(mDecided) + " frames ago and no screen shows");
  if (mFading > kMaxFading)
    Fail(frame, "the fade has shown for " + std::to_string(mFading) + " frames");
  if (mLoading > kMaxLoading)
    Fail(frame, "a level load has been pending for " + std::to_string(mLoading) + " frames");

  const bool ball = Player::Active() != nullptr;
  if (ball && !mHadBall) mNewBallFrame = frame;
  mHadBall = ball;
}

std::vector<Target> Monkey::ShownTargets() const {
  std::vector<Target> out;
  std::vector<Canvas*> canvases;
  Canvas::SortedCanvases(canvases);
  for (Canvas* c : canvases) {
    c->Layout(Screen::width(), Screen::height());
    for (const UiNode& n : c->nodes()) {
      if (n.alpha <= 0.1f || !n.interactable || !n.blocksRaycasts) continue;
      const auto* button = n.object->GetComponent<Button>();
      const auto* toggle = n.object->GetComponent<Toggle>();
      const bool carousel = n.object->GetComponent<UILevelScrollPanel>() != nullptr;
      if ((button && button->IsInteractable()) || (toggle && toggle->IsInteractable()) || carousel)
        out.push_back({HierarchyPath(*n.object), n.localToScreen, n.localRect, carousel});
    }
  }
  return out;
}

bool Monkey::Locate(const std::string& path, Spot& out) const {
  Vector2 at;
  std::string why;
  if (!mApp->engine().uiInput().LocateTap(path, Screen::width(), Screen::height(), at, why))
    return false;
  out = SpotOfPixel(at);
  return true;
}

const Toggle* Monkey::ShownToggle(const std::string& path) const {
  std::vector<Canvas*> canvases;
  Canvas::SortedCanvases(canvases);
  for (Canvas* c : canvases) {
    c->Layout(Screen::width(), Screen::height());
    for (const UiNode& n : c->nodes())
      if (HierarchyPath(*n.object) == path) return n.object->GetComponent<Toggle>();
  }
  return nullptr;
}

MainMenuDataContext* Monkey::Menu() const {
  const GameManager* gm = GameManager::Instance();
  auto* holder = gm && gm->m_MainMenu ? gm->m_MainMenu->GetComponent<ViewModelHolder>() : nullptr;
  return holder ? holder->GetViewModel<MainMenuDataContext>() : nullptr;
}

// ---- Input -----------------------------------------------------------------------------------

void Monkey::Act(int frame) {
  if (mMode == Mode::Probe) ProbeStep(frame);
  if (mMode == Mode::Random && mNewBallFrame == frame - 1) StartReplay(mNewBallFrame);
  if (mMode == Mode::Replay) {
    ReplayStep(frame);
  } else if (mMode == Mode::Random && ReadyToProbe(frame)) {
    CheckLevelShown(frame);
    mMode = Mode::Probe;
    mProbeScreen = mState;
    mProbeDeadline = frame + kProbeFrames;
    mProbeNextPress = frame;
    mProbePressedFinal = mProbeSawLoading = false;
    mProbePressed = "";
    ProbeStep(frame);
  } else if (mMode == Mode::Random) {
    if (frame >= mFingerFreeAt) PlanGesture(frame);
    PlanKeys(frame);
  }
  Emit(frame);
}

/// Hands this frame's planned lines to the game and writes them into the script.
void Monkey::Emit(int frame) {
  std::string text;
  if (auto it = mPlan.find(frame); it != mPlan.end()) {
    for (const Planned& p : it->second) {
      text += p.line + "\n";
      if (p.space >= 0) mSpace = p.space == 1;
      ++mReport.events;
    }
    mPlan.erase(it);
  }
  mReport.script += text;
  std::string error;
  if (!mFrameScript->Parse(text, error)) Fail(frame, "the monkey wrote a bad line: " + error);
}

/// Anywhere in the window; now and then on its edge or just outside it.
Spot Monkey::RandomSpot() {
  auto coordinate = [this] {
    static const float kEdges[] = {-0.1f, 0.0f, 1.0f, 1.1f};
    return mRng.Chance(0.05) ? kEdges[mRng.Below(4)] : mRng.Fraction();
  };
  const float x = coordinate();
  return {x, coordinate()};
}

Spot Monkey::RandomSpotIn(const Target& t) {
  // Anywhere in the middle 80 % of its rectangle.
  const Vector2 local{t.localRect.x + t.localRect.width * (0.1f + 0.8f * mRng.Fraction()),
                      t.localRect.y + t.localRect.height * (0.1f + 0.8f * mRng.Fraction())};
  const Vector3 p = t.localToScreen.MultiplyPoint(Vector3(local));
  return SpotOfPixel({p.x, p.y});
}

void Monkey::PlanTap(int frame, Spot at, int length) {
  Plan(frame, TouchLine(frame, "down", at));
  Plan(frame + length, TouchLine(frame + length, "up", at));
  mFingerUpAt = frame + length;
  mFingerFreeAt = mFingerUpAt + 1;
}

void Monkey::PlanDrag(int frame, Spot from, Spot to, int steps) {
  Plan(frame, TouchLine(frame, "down", from));
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const Spot at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    Plan(frame + i, TouchLine(frame + i, "move", at));
  }
  Plan(frame + steps + 1, TouchLine(frame + steps + 1, "up", to));
  mFingerUpAt = frame + steps + 1;
  mFingerFreeAt = mFingerUpAt + 1;
}

/// One gesture of finger 0: a tap, a hold or a drag, half of them starting on a shown element.
void Monkey::PlanGesture(int frame) {
  const std::vector<Target> shown = ShownTargets();
  const Target* aim = nullptr;
  if (!shown.empty() && mRng.Chance(0.5)) aim = &shown[mRng.Below(static_cast<int>(shown.size()))];
  const Spot from = aim ? RandomSpotIn(*aim) : RandomSpot();
  const int kind = mRng.Below(100);
  if (aim && aim->carousel && kind < 60) {
    // A swipe along the carousel, up to about three elements either way.
    const float dx = (mRng.Fraction() - 0.5f) * 0.9f;
    PlanDrag(frame, from, {std::clamp(from.x + dx, 0.0f, 1.0f), from.y}, mRng.Between(3, 30));
  } else if (kind < 50) {
    PlanTap(frame, from, mRng.Between(0, 3));  // 0: down and up in one frame
  } else if (kind < 62) {
    PlanTap(frame, from, mRng.Between(10, 150));
  } else if (kind < 70 && !shown.empty()) {
    // A burst of quick taps on what shows (Retry then Menu, Continue twice, ...), now and then
    // with the back key in the same frame.
    int at = frame;
    for (int i = mRng.Between(2, 5); i > 0; --i) {
      PlanTap(at, RandomSpotIn(shown[mRng.Below(static_cast<int>(shown.size()))]), mRng.Below(2));
      if (mRng.Chance(0.2) && at >= mEscapeFreeAt) {
        Plan(at, KeyLine(at, "Escape", true));
        Plan(at + 1, KeyLine(at + 1, "Escape", false));
        mEscapeFreeAt = at + 2;
      }
      at = mFingerFreeAt + mRng.Below(3);
    }
  } else if (kind < 92) {
    PlanDrag(frame, from, RandomSpot(), mRng.Between(1, 40));
  } else {
    // Stray events: moves and lifts of a finger that is not down, presses without a lift; the
    // finger ends up lifted.
    static const char* const kPhases[] = {"down", "move", "up"};
    const int n = mRng.Between(1, 4);
    for (int i = 0; i < n; ++i)
      Plan(frame + i, TouchLine(frame + i, kPhases[mRng.Below(3)], RandomSpot()));
    Plan(frame + n, TouchLine(frame + n, "up", RandomSpot()));
    mFingerUpAt = frame + n;
    mFingerFreeAt = mFingerUpAt + 1;
  }
  // Mostly a pause before the next gesture; sometimes none (a double tap).
  mFingerFreeAt += mRng.Chance(0.2) ? 0 : mRng.Below(50);
}

/// Space holds and back-key presses, alongside the finger.
void Monkey::PlanKeys(int frame) {
  if (frame >= mSpaceFreeAt && mRng.Chance(1.0 / 150.0)) {
    const int up = frame + mRng.Between(3, 120);
    Plan(frame, KeyLine(frame, "Space", true), 1);
    Plan(up, KeyLine(up, "Space", false), 0);
    mSpaceFreeAt = up + 1;
  }
  if (frame >= mEscapeFreeAt && mRng.Chance(1.0 / 120.0)) {
    // Mostly a press; sometimes held a while, or pressed again before it is let go.
    const int up = frame + (mRng.Chance(0.8) ? 1 : mRng.Between(2, 40));
    Plan(frame, KeyLine(frame, "Escape", true));
    if (up > frame + 1 && mRng.Chance(0.5)) Plan(frame + 1, KeyLine(frame + 1, "Escape", true));
    Plan(up, KeyLine(up, "Escape", false));
    mEscapeFreeAt = up + 1;
  }
}

// ---- Replaying a winning schedule ------------------------------------------------------------

/// A new ball appeared in `frame`: some attempts play the level's winning schedule, untouched.
bool Monkey::StartReplay(int frame) {
  const Level* level = Level::Active();
  if (!level || frame < mFingerUpAt || frame + 1 < mSpaceFreeAt) return false;
  const auto schedule = mSchedules.find(level->levelIndex() + 1);
  if (schedule == mSchedules.end() || !mRng.Chance(0.4)) return false;
  mMode = Mode::Replay;
  mBallFrame = frame;
  mReplay = schedule->second;
  ++mReport.replays;
  return true;
}

void Monkey::ReplayStep(int frame) {
  // The ball made in frame F is in the frame its level would run as frame 3 in frame F + 1.
  const int levelFrame = frame - mBallFrame + 2;
  const Player* ball = Player::Active();
  const bool over =
      !ball || ball->dead() || ball->won() || levelFrame > mReplay.back().second + 120;
  bool held = false;
  for (const auto& [from, to] : mReplay) held |= levelFrame >= from && levelFrame <= to;
  if (over) held = false;
  if (held != mSpace) Plan(frame, KeyLine(frame, "Space", held), held ? 1 : 0);
  if (over) {
    mMode = Mode::Random;
    mSpaceFreeAt = mFingerFreeAt = frame + 1;
  }
}

// ---- Probes: a settled screen's button leads on ----------------------------------------------

bool Monkey::ReadyToProbe(int frame) const {
  const GameManager* gm = GameManager::Instance();
  // Paused too: the menu hiding over a ball already in play is not a screen to press.
  return frame >= mNextProbeAt && gm && gm->ActiveScreen() && gm->GamePaused() &&
         mStable >= kSettledFrames && !gm->levelLoadPending() && mFading == 0 &&
         frame >= mFingerFreeAt && frame >= mSpaceFreeAt && !mSpace;
}

void Monkey::ProbeStep(int frame) {
  const std::string state = StateName();
  if (mProbePressedFinal && Arrived(state)) {
    if (std::find(mExpect.begin(), mExpect.end(), state) == mExpect.end() ||
        (mExpectLevel != 0 && ShownLevel(state) != mExpectLevel)) {
      std::string expected;
      for (const std::string& e : mExpect) expected += (expected.empty() ? "" : " or ") + e;
      return Fail(frame, "pressing " + mProbePressed + " on " + mProbeScreen + " led to " + state +
                             " on level " + std::to_string(ShownLevel(state)) + ", not " +
                             expected + " on level " + std::to_string(mExpectLevel));
    }
    ++mReport.probes;
    mMode = Mode::Random;
    mNextProbeAt = frame + mRng.Between(300, 1500);
    return;
  }
  if (frame >= mProbeDeadline)
    return Fail(frame, "pressing " + (mProbePressed.empty() ? "nothing" : mProbePressed) + " on " +
                           mProbeScreen + " led nowhere");
  if (mProbePressedFinal) {
    // The play button does nothing while the carousel's new selection loads; a player taps
    // again once it has. Any other press that is lost is a fault.
    const GameManager* gm = GameManager::Instance();
    const bool loading = gm && gm->levelLoadPending();
    mProbeSawLoading |= loading;
    if (!mProbeSawLoading || loading || frame < mProbeNextPress) return;
    mProbePressedFinal = mProbeSawLoading = false;
  }
  if (frame >= mProbeNextPress && frame >= mFingerFreeAt) PressForProbe(frame);
}

/// A settled screen names the level loaded behind it: the menu's selection, the level of a
/// game over or a completed level.
void Monkey::CheckLevelShown(int frame) {
  const GameManager& gm = *GameManager::Instance();
  int shown = 0;
  if (mState == "MainMenu")
    shown = ShownLevel(mState);
  else if (mState == "GameOver")
    shown = CurrentLevelOf<GameOverDataContext>(gm.m_GameOverMenu);
  else if (mState == "LevelCompleted")
    shown = CurrentLevelOf<LevelCompletedDataContext>(gm.m_LevelCompletedMenu);
  else
    return;
  const Level* level = Level::Active();
  const int loaded = level ? level->levelIndex() + 1 : 0;
  if (shown != loaded)
    Fail(frame, mState + " names level " + std::to_string(shown) + " but level " +
                    std::to_string(loaded) + " is loaded");
}

/// Whether the probe's press has taken the game somewhere: off its screen and past any fade
/// or load in between (on the menu, the carousel's press has moved the selection).
bool Monkey::Arrived(const std::string& state) const {
  if (mProbePressed == kCarousel) {
    const MainMenuDataContext* menu = Menu();
    return state != mProbeScreen || (menu && menu->SelectedLevel() != mFromLevel);
  }
  return state != mProbeScreen && state != "between";
}

/// The level number the state shows: the menu's selection, else the active level's.
int Monkey::ShownLevel(const std::string& state) const {
  if (state == "MainMenu") {
    const MainMenuDataContext* menu = Menu();
    return menu ? menu->SelectedLevel() : 0;
  }
  const Level* level = Level::Active();
  return level ? level->levelIndex() + 1 : 0;
}

/// The next press of the probe: close an advert, switch on a consent, then the screen's button
/// (or the back key, which presses a result screen's Menu), with where it must lead.
void Monkey::PressForProbe(int frame) {
  mProbeNextPress = frame + 10;
  if (mApp->engine().services().ads().IsShowing()) {
    mProbePressed = "the advert";
    return PlanTap(frame, {mRng.Fraction(), mRng.Fraction()}, 1);
  }
  const std::string panel = "Canvas/" + mProbeScreen + "/Panel/";
  const GameManager* gm = GameManager::Instance();
  const MainMenuDataContext* menu = Menu();
  const int level = gm ? gm->selectedLevelIdx() + 1 : 0;
  const bool last = level >= mPlayable;
  const bool backKey = mRng.Chance(0.4);
  std::string button;
  mExpectLevel = 0;
  if (mProbeScreen == "PrivacyNotice") {
    for (const char* toggle : {"AgreeToggle", "AgeToggle", "DataToggle"}) {
      const Toggle* t = ShownToggle(panel + toggle);
      Spot at;
      if (t && !t->isOn() && Locate(panel + toggle, at)) {
        mProbePressed = panel + toggle;
        return PlanTap(frame, at, 1);
      }
    }
    button = panel + "ContinueButton";
    mExpect = {"MainMenu"};
  } else if (mProbeScreen == "MainMenu" && menu && !menu->PlayBtnClickable()) {
    // The placeholder: its play button is off; the carousel leads to a playable level.
    Spot at;
    if (!Locate(kCarousel, at)) return Fail(frame, "the main menu shows no carousel");
    mProbePressed = kCarousel;
    mFromLevel = menu->SelectedLevel();
    mExpect = {"MainMenu"};
    mProbePressedFinal = true;
    mProbeDeadline = frame + kLeadOnFrames;
    return PlanDrag(frame, at, {std::min(at.x + 0.25f, 1.0f), at.y}, 12);
  } else if (mProbeScreen == "MainMenu") {
    button = "Canvas/MainMenu/Bottom/PlayButton";
    mExpect = {"play", "TutorialNotice"};
    mExpectLevel = menu ? menu->SelectedLevel() : 0;
  } else if (mProbeScreen == "Editor") {
    // The editor leads back to the menu and its selection: its menu button, or the back key
    // (the only way while its list of levels covers the button).
    const auto* editor = gm && gm->m_Editor ? gm->m_Editor->GetComponent<EditorScreen>() : nullptr;
    button = backKey || (editor && editor->listShown()) ? "the back key"
                                                        : "Canvas/Editor/Panel/TopBar/Menu";
    mExpect = {"MainMenu"};
    mExpectLevel = menu ? menu->SelectedLevel() : 0;
  } else if (mProbeScreen == "TutorialNotice") {
    button = panel + "ContinueButton";
    mExpect = {"play"};
    mExpectLevel = level;
  } else if (mProbeScreen == "GameOver" && mRng.Chance(0.6)) {
    button = panel + "RetryButton";
    mExpect = {"play", "TutorialNotice"};
    mExpectLevel = level;
  } else if (mProbeScreen == "LevelCompleted" && mRng.Chance(0.6)) {
    button = panel + "ContinueButton";
    mExpect = {last ? "EndCard" : "play"};
    mExpectLevel = last ? 0 : level + 1;
  } else {
    // Menu: game over keeps the level, a completed level offers the next (level 1 after the
    // last), the end card starts over.
    button = backKey ? "the back key" : panel + "MenuButton";
    mExpect = {"MainMenu"};
    mExpectLevel = mProbeScreen == "GameOver"          ? level
                   : mProbeScreen == "EndCard" || last ? 1
                                                       : level + 1;
  }
  mProbePressed = button;
  mProbePressedFinal = true;
  mProbeDeadline = frame + kLeadOnFrames;
  if (button == "the back key") {
    Plan(frame, KeyLine(frame, "Escape", true));
    Plan(frame + 1, KeyLine(frame + 1, "Escape", false));
    mEscapeFreeAt = frame + 2;
    return;
  }
  Spot at;
  if (!Locate(button, at)) return Fail(frame, mProbeScreen + " does not show " + button);
  PlanTap(frame, at, 1);
}

}  // namespace

MonkeyReport RunMonkey(const MonkeyOptions& options) {
  return Monkey(options).Run();
}
