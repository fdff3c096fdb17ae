// The keys' and the gamepad's focus on a screen of buttons: where it starts, how the arrows and
// Tab move it, what presses it, when its ring shows, and that a screen without a first focus
// (play) leaves the keys to the game.
#include "platform/ui/ui_focus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/front_doors.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/selectable.h"
#include "ui/ui_world.h"

namespace {

std::vector<int> gBrowsed;

class BrowseProbe : public Component, public BrowseHandler {
 public:
  void OnBrowse(int step) override { gBrowsed.push_back(step); }
};

void RegisterProbe(ComponentRegistry& r) {
  r.Register<BrowseProbe>("BrowseProbe");
}

/// A 200 x 100 button centred at (x, y) of the 720 x 1280 canvas.
std::string ButtonAt(const std::string& name, float x, float y, bool first = false,
                     const std::string& more = "") {
  return UiObject(name,
                  R"("anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
                      std::to_string(x) + ", " + std::to_string(y) +
                      R"(], "sizeDelta": [200, 100])",
                  std::string(R"({"type": "Image"}, {"type": "Button")") +
                      (first ? R"(, "autoFocus": true)" : "") + "}" + more);
}

class Focus : public ::testing::Test {
 protected:
  Focus() : world(RegisterProbe) { gBrowsed.clear(); }

  /// A screen of a column of three buttons and one to the right of the middle one.
  void Screen1(const std::string& extra = "") {
    world.Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
               UiObject("Menu", "", "",
                        R"("children": [)" + ButtonAt("Top", 360, 1000, true) + ", " +
                            ButtonAt("Middle", 360, 700) + ", " + ButtonAt("Side", 620, 640) +
                            ", " + ButtonAt("Bottom", 360, 400) + extra + "]") +
               "]}");
    Screen::SetSize(720, 1280);
    for (const char* name : {"Top", "Middle", "Side", "Bottom"}) {
      subscriptions.push_back(world.Find(std::string("Canvas/Menu/") + name)
                                  ->GetComponent<Button>()
                                  ->onClick.Subscribe([this, name] { clicked.push_back(name); }));
    }
  }
  /// One frame with `key` pressed (and let go the frame after).
  void Press(KeyCode key) {
    world.engine.input().BeginFrame();
    world.engine.input().KeyDown(key);
    world.engine.Frame(1.0f / 60.0f);
    world.engine.input().BeginFrame();
    world.engine.input().KeyUp(key);
    world.engine.Frame(1.0f / 60.0f);
  }
  std::string Focused() {
    const Selectable* s = world.engine.uiInput().focus().focused();
    return s ? s->gameObject()->name() : "none";
  }
  bool RingShown() { return world.engine.uiInput().focus().ringShown(); }

  UiWorld world;
  std::vector<Subscription> subscriptions;
  std::vector<std::string> clicked;
};

TEST_F(Focus, ArrowsMoveToTheNearestWidgetThatWayOnceTheFirstKeyHasShownTheRing) {
  Screen1();
  Press(KeyCode::DownArrow);
  EXPECT_EQ(Focused(), "Top");  // the authored first focus, now shown
  EXPECT_TRUE(RingShown());
  const struct {
    KeyCode key;
    const char* focused;
  } moves[] = {
      {KeyCode::DownArrow, "Middle"},  // straight below beats the nearer one off to the side
      {KeyCode::RightArrow, "Side"},  {KeyCode::DownArrow, "Bottom"},
      {KeyCode::DownArrow, "Bottom"},  // nothing further down: it stays
      {KeyCode::UpArrow, "Middle"},   {KeyCode::LeftArrow, "Middle"},
  };
  for (const auto& m : moves) {
    Press(m.key);
    EXPECT_EQ(Focused(), m.focused) << "key " << static_cast<int>(m.key);
  }
  Press(KeyCode::Return);
  Press(KeyCode::Space);
  Press(KeyCode::JoystickButton0);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Middle", "Middle", "Middle"}));
}

TEST_F(Focus, TabGoesThroughTheScreenInDrawingOrderAndRoundTheEnd) {
  Screen1();
  Press(KeyCode::Return);  // presses the first focus and shows the ring
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Press(KeyCode::Tab);
    seen.push_back(Focused());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Middle", "Side", "Bottom", "Top"}));
  world.engine.input().BeginFrame();
  world.engine.input().KeyDown(KeyCode::LeftShift);
  world.engine.Frame(1.0f / 60.0f);
  Press(KeyCode::Tab);
  EXPECT_EQ(Focused(), "Bottom");
  EXPECT_EQ(clicked, (std::vector<std::string>{"Top"}));
}

// The screen's widgets are found again after every change of them: one switched off, or one
// whose object goes, is no Tab stop from the next frame on; back again, it is one again.
TEST_F(Focus, TabFollowsWidgetsThatAreSwitchedOffOrComeBack) {
  Screen1();
  Press(KeyCode::Return);  // shows the ring on the first focus
  const auto cycle = [this] {
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
      Press(KeyCode::Tab);
      seen.push_back(Focused());
    }
    return seen;
  };
  auto* side = world.Find("Canvas/Menu/Side")->GetComponent<Button>();
  GameObject* middle = world.Find("Canvas/Menu/Middle");
  const struct {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> expected;  // four Tabs from Top
  } steps[] = {
      {"side switched off",
       [&] { side->SetEnabled(false); },
       {"Middle", "Bottom", "Top", "Middle"}},
      {"side back", [&] { side->SetEnabled(true); }, {"Side", "Bottom", "Top", "Middle"}},
      {"middle's object inactive",
       [&] { middle->SetActive(false); },
       {"Side", "Bottom", "Top", "Side"}},
      {"middle back", [&] { middle->SetActive(true); }, {"Bottom", "Top", "Middle", "Side"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(cycle(), step.expected);
  }
}

TEST_F(Focus, ThePressIsClaimedSoTheGameNeverSeesIt) {
  Screen1();
  world.engine.input().BeginFrame();
  world.engine.input().KeyDown(KeyCode::Space);
  world.engine.Frame(1.0f / 60.0f);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_EQ(clicked, (std::vector<std::string>{"Top"}));
}

TEST_F(Focus, AMovingMouseOrATouchHidesTheRingAndTheNextMoveKeyOnlyShowsIt) {
  Screen1();
  Press(KeyCode::DownArrow);
  Press(KeyCode::DownArrow);
  ASSERT_EQ(Focused(), "Middle");
  world.engine.input().BeginFrame();
  world.engine.input().PointerMoved();
  world.engine.Frame(1.0f / 60.0f);
  EXPECT_FALSE(RingShown());
  Press(KeyCode::DownArrow);
  EXPECT_TRUE(RingShown());
  EXPECT_EQ(Focused(), "Middle");
  world.engine.input().BeginFrame();
  world.engine.input().TouchDown(0, {10, 10});
  world.engine.Frame(1.0f / 60.0f);
  EXPECT_FALSE(RingShown());
}

namespace {
/// Whether the game's Input saw Space go down in the last step.
class SpaceProbe : public Component {
 public:
  bool sawSpace = false;

 protected:
  void Update() override { sawSpace = Input::GetKeyDown(KeyCode::Space); }
};
}  // namespace

TEST_F(Focus, AScreenWithoutAFirstFocusLeavesTheKeysToTheGame) {
  world.Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
             UiObject("Hud", "", "", R"("children": [)" + ButtonAt("Sound", 600, 1200) + "]") +
             "]}");
  Screen::SetSize(720, 1280);
  Press(KeyCode::DownArrow);
  SpaceProbe* game = world.engine.CreateObject("Game")->AddComponent<SpaceProbe>();
  world.engine.input().BeginFrame();
  world.engine.input().KeyDown(KeyCode::Space);
  world.engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(game->sawSpace) << "the game's Input, in the step";
  EXPECT_EQ(Focused(), "none");
  EXPECT_FALSE(RingShown());
}

TEST_F(Focus, LeftRightAndTheShouldersBrowseTheScreensCarouselInsteadOfMoving) {
  Screen1(", " + UiObject("Carousel", R"("sizeDelta": [400, 100])", R"({"type": "BrowseProbe"})"));
  Press(KeyCode::Return);
  Press(KeyCode::Tab);
  ASSERT_EQ(Focused(), "Middle");
  Press(KeyCode::RightArrow);
  Press(KeyCode::LeftArrow);
  Press(KeyCode::JoystickButton5);
  Press(KeyCode::JoystickButton4);
  EXPECT_EQ(gBrowsed, (std::vector<int>{1, -1, 1, -1}));
  EXPECT_EQ(Focused(), "Middle");
}

TEST_F(Focus, ANewScreenStartsOnItsOwnFirstFocus) {
  world.Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
             UiObject("Menu", "", "",
                      R"("children": [)" + ButtonAt("Play", 360, 600, true) + ", " +
                          ButtonAt("Sound", 360, 300) + "]") +
             ", " +
             UiObject("Dialog", "", "",
                      R"("active": false, "children": [)" + ButtonAt("Ok", 360, 900, true) + "]") +
             "]}");
  Screen::SetSize(720, 1280);
  Press(KeyCode::Return);
  Press(KeyCode::DownArrow);
  ASSERT_EQ(Focused(), "Sound");
  world.Find("Canvas/Dialog")->SetActive(true);
  Press(KeyCode::DownArrow);
  EXPECT_EQ(Focused(), "Ok");
  world.Find("Canvas/Dialog")->SetActive(false);
  Press(KeyCode::UpArrow);
  EXPECT_EQ(Focused(), "Play");  // back on the menu: its first focus again
}

}  // namespace
