/*
 * Drives touches and gamepad keys through whole engine frames and checks which UI object receives
 * which event. Scenes are built from JSON strings; the probes in them append "Object:Kind" to the
 * shared gEvents list, whose order the tests compare exactly, while the button tests count
 * callbacks instead. The fixture empties the list at the start, and a test with two scenarios
 * clears it in between. The last test puts a button into a playable level to check that a touch on
 * the UI is kept from the ball.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/play_field.h"
#include "platform/front_doors.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/selectable.h"
#include "ui/ui_world.h"

namespace {

std::vector<std::string> gEvents;

/// Logs every pointer event it gets as "Object:Kind" (drags with their delta's x).
class Probe : public Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public DragHandler {
 public:
  void OnPointerDown(const PointerEventData&) override { Note("down"); }
  void OnPointerUp(const PointerEventData&) override { Note("up"); }
  void OnPointerClick(const PointerEventData&) override { Note("click"); }
  void OnBeginDrag(const PointerEventData&) override { Note("begin"); }
  void OnDrag(const PointerEventData& e) override {
    // The cast drops the fraction towards zero, so tests should move by whole pixels.
    Note("drag" + std::to_string(static_cast<int>(e.delta.x)));
  }
  void OnEndDrag(const PointerEventData&) override { Note("end"); }

 private:
  void Note(const std::string& what) { gEvents.push_back(gameObject()->name() + ":" + what); }
};

/// Only clicks.
class ClickProbe : public Component, public PointerClickHandler {
 public:
  void OnPointerClick(const PointerEventData&) override {
    gEvents.push_back(gameObject()->name() + ":click");
  }
};

void RegisterProbes(ComponentRegistry& r) {
  r.Register<Probe>("Probe");
  r.Register<ClickProbe>("ClickProbe");
}

/// A 100×100 image with a probe, its lower-left corner at (x, y) of the 720×1280 canvas.
std::string Box(const std::string& name, float x, float y, const std::string& image = "",
                const std::string& extra = "") {
  // `image` adds fields inside the Image component and gets its leading comma here; `extra` adds
  // fields to the object itself. With anchors and pivot at 0, a box at (50, 50) covers 50 to 150
  // on both axes.
  return UiObject(
      name,
      R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
          std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [100, 100])",
      R"({"type": "Image")" + (image.empty() ? "" : ", " + image) + R"(}, {"type": "Probe"})",
      extra);
}

class Pointers : public ::testing::Test {
 protected:
  Pointers() : world(RegisterProbes) { gEvents.clear(); }

  void Canvas(const std::string& children) {
    world.Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
               children + "]}");
    // At this size one canvas unit is one pixel, so the tests can use the same numbers for layout
    // and touches.
    Screen::SetSize(720, 1280);
  }
  InputState& in() { return world.engine.input(); }
  void Frame() { world.engine.Frame(1.0f / 60.0f); }
  // Each touch helper is one complete frame: BeginFrame, then the touch, then the engine's frame.
  // A Tap therefore takes two frames, with the press and the release never in the same one.
  void Down(Vector2 p, int finger = 0) {
    in().BeginFrame();
    in().TouchDown(finger, p);
    Frame();
  }
  void Move(Vector2 p, int finger = 0) {
    in().BeginFrame();
    in().TouchMove(finger, p);
    Frame();
  }
  void Up(Vector2 p, int finger = 0) {
    in().BeginFrame();
    in().TouchUp(finger, p);
    Frame();
  }
  void Tap(Vector2 p) {
    Down(p);
    Up(p);
  }
  std::string Hit(Vector2 p) {
    // Asks the raycast directly without running an engine frame, so Process is called first with
    // the input and the screen size. A null node means that nothing was hit.
    world.engine.uiInput().Process(in(), 720, 1280);
    const UiNode* n = world.engine.uiInput().Raycast(p);
    return n ? n->object->name() : "none";
  }

  UiWorld world;
};

}  // namespace

TEST_F(Pointers, HitsTheTopmostTargetThatTakesRaycasts) {
  // Later siblings draw on top. B overlaps A; C is not a raycast target; D's parent is
  // inactive; E lies in a group that lets raycasts through; F has alpha 0 but still blocks.
  Canvas(Box("A", 0, 0) + ", " + Box("B", 50, 50) + ", " +
         Box("C", 0, 0, R"("raycastTarget": false)") + ", " +
         UiObject("Off", "", "", R"("active": false, "children": [)" + Box("D", 300, 0) + "]") +
         ", " + Box("Under", 300, 0) + ", " +
         UiObject("Group", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                  R"({"type": "CanvasGroup", "blocksRaycasts": false})",
                  R"("children": [)" + Box("E", 300, 0) + "]") +
         ", " + Box("G", 500, 0) + ", " + Box("F", 500, 0, R"("color": [1, 1, 1, 0])"));
  // C covers the same square as A and comes later, so (25, 25) would give C if it took raycasts;
  // likewise E lies over Under. (0, 0) shows that a box's lower-left corner belongs to it, and
  // (100, 100), the far corner of A, goes to B on top.
  const struct {
    Vector2 point;
    const char* hit;
  } cases[] = {
      {{25, 25}, "A"},      {{75, 75}, "B"},  {{140, 140}, "B"}, {{200, 200}, "none"},
      {{350, 50}, "Under"}, {{550, 50}, "F"}, {{0, 0}, "A"},     {{100, 100}, "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hit(c.point), c.hit) << c.point.x << ", " << c.point.y;
}

TEST_F(Pointers, AClickIsDownAndUpOnTheSameElement) {
  Canvas(Box("A", 0, 0) + ", " + Box("B", 200, 0));
  Tap({50, 50});
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
  gEvents.clear();
  Down({50, 50});
  Move({58, 50});  // within the drag threshold: still a press
  Up({250, 50});   // lifted over B
  // The release is still reported to A, where the press began, and B gets nothing at all.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A:down", "A:up"}));
}

TEST_F(Pointers, DragsBeginPastTheThresholdWithMovementInScreenPixels) {
  Canvas(Box("A", 0, 0));
  Down({10, 50});
  Move({15, 50});  // 5 px: nothing yet
  Move({25, 50});  // 15 px from the press: begins, with this frame's 10 px
  Move({13, 50});
  Up({13, 50});
  // The first drag is 25 - 15 = 10, not the 15 px since the press, and the next is 13 - 25 = -12.
  // The finger ends 3 px from where it began and still over A, but a drag that has begun rules out
  // the click. The up comes before the end.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A:down", "A:begin", "A:drag10", "A:drag-12", "A:up",
                                               "A:end"}));
}

TEST_F(Pointers, ADragOnAChildGoesToTheDragHandlerAboveAndCancelsTheChildsClick) {
  // The panel drags (a carousel); its handle only clicks.
  Canvas(UiObject("Panel", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                  R"({"type": "Probe"})",
                  R"("children": [)" +
                      UiObject("Handle", R"("sizeDelta": [200, 200])",
                               R"({"type": "Image"}, {"type": "ClickProbe"})") +
                      "]"));
  // The handle covers 260 to 460 by 540 to 740, so both the press and the release at x = 400 lie
  // on it; only the 40 px drag prevents its click. It has no down handler, so the press goes up to
  // the panel.
  Down({360, 640});
  Move({400, 640});
  Up({400, 640});
  EXPECT_EQ(gEvents, (std::vector<std::string>{"Panel:down", "Panel:begin", "Panel:drag40",
                                               "Panel:up", "Panel:end"}));
  gEvents.clear();
  Tap({360, 640});
  // Each kind of event looks for its own handler: down and up reach the panel, while the click
  // stops at the handle although the panel handles clicks too.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"Panel:down", "Panel:up", "Handle:click"}));
}

TEST_F(Pointers, AButtonClicksOnlyWhileInteractable) {
  Canvas(
      UiObject("Play", R"("sizeDelta": [200, 100])", R"({"type": "Image"}, {"type": "Button"})") +
      ", " +
      UiObject(
          "Locked", R"("anchoredPosition": [0, 300], "sizeDelta": [200, 100])",
          R"({"type": "CanvasGroup", "interactable": false}, {"type": "Image"}, {"type": "Button"})"));
  auto* play = world.Find("Canvas/Play")->GetComponent<Button>();
  auto* locked = world.Find("Canvas/Locked")->GetComponent<Button>();
  int clicks = 0, downs = 0, lockedClicks = 0;
  // The subscriptions are declared after the counters they capture by reference, so they are
  // destroyed first.
  Subscription a = play->onClick.Subscribe([&] { ++clicks; });
  Subscription b = play->onPointerDown.Subscribe([&] { ++downs; });
  Subscription c = locked->onClick.Subscribe([&] { ++lockedClicks; });
  Tap({360, 640});
  play->SetInteractable(false);
  Tap({360, 640});
  // The centre of Locked, 300 units above the canvas's middle at 640.
  Tap({360, 940});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(lockedClicks, 0);
  EXPECT_FALSE(locked->IsInteractable());
  locked->Click();  // code may still click it, as the back key does
  EXPECT_EQ(lockedClicks, 1);
}

TEST_F(Pointers, TheGamepadsAPressesTheTopmostFocusedButton) {
  Canvas(UiObject("Menu", R"("sizeDelta": [200, 100])",
                  R"({"type": "Image"}, {"type": "Button", "autoFocus": true})") +
         ", " +
         UiObject("Dialog", R"("sizeDelta": [200, 100])",
                  R"({"type": "Image"}, {"type": "Button", "autoFocus": true})"));
  int menu = 0, dialog = 0;
  Subscription a =
      world.Find("Canvas/Menu")->GetComponent<Button>()->onClick.Subscribe([&] { ++menu; });
  Subscription b =
      world.Find("Canvas/Dialog")->GetComponent<Button>()->onClick.Subscribe([&] { ++dialog; });
  // Both buttons ask for focus and cover the same area; Dialog is the later sibling and so on top.
  // The key is released before the second press, which then finds Dialog inactive and goes to
  // Menu.
  in().BeginFrame();
  in().KeyDown(KeyCode::JoystickButton0);
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::JoystickButton0));  // claimed: the ball never sees it
  in().BeginFrame();
  in().KeyUp(KeyCode::JoystickButton0);
  Frame();
  world.Find("Canvas/Dialog")->SetActive(false);
  in().BeginFrame();
  in().KeyDown(KeyCode::JoystickButton0);
  Frame();
  EXPECT_EQ(dialog, 1);
  EXPECT_EQ(menu, 1);
}

// The real ball on the test corridor, with a button in the screen's lower-left corner.
TEST(UiClaims, ATouchOnTheUiDoesNotMakeTheBallJumpOneElsewhereDoes) {
  test::Json level = test::Corridor();
  level.push_back(test::Json::parse(
      R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
      UiObject(
          "Pause",
          R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200])",
          R"({"type": "Image"}, {"type": "Button"})") +
      "]}"));
  test::PlayField f(level);
  Screen::SetSize(720, 1280);
  f.Step(30);
  InputState& in = f.engine().input();
  // The press and release frames are run by hand because the touch must be entered between
  // BeginFrame and Frame.
  auto tap = [&](Vector2 p, int finger) {
    in.BeginFrame();
    in.TouchDown(finger, p);
    f.engine().Frame(test::kFrame);
    f.Step(5);  // held still: would jump unclaimed
    in.BeginFrame();
    in.TouchUp(finger, p);
    f.engine().Frame(test::kFrame);
  };
  tap({100, 100}, 1);  // on the button
  EXPECT_EQ(f.ball()->numJumps(), 0);
  // Another finger than the first tap's, and a point outside the button's 200×200 corner. The
  // count is a running total, so 1 means that this tap alone made the ball jump.
  tap({500, 900}, 2);  // on the play field
  EXPECT_EQ(f.ball()->numJumps(), 1);
}
