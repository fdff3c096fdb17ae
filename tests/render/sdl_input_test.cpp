// The SDL backend's input pump: SDL events pushed into its queue come out as the game's keys and
// touches with the right phases, frame by frame.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/backends/sdl/sdl_backend.h"
#include "platform/core/app_pause.h"
#include "platform/input/input.h"
#include "render/gl_fixture.h"

namespace {

// mInput and mFrame start fresh for each test, while msBackend is shared, so SetUp() has to clear
// whatever an earlier test left in SDL's queue.
class SdlInput : public GlTest {
 protected:
  /// One frame: the engine's BeginFrame, then the backend drains the queued events.
  bool Frame() {
    // Results that last one frame, such as GetKeyDown, are read after Frame() returns, so the new
    // frame has to begin before the events are polled.
    mInput.BeginFrame();
    return msBackend->PollEvents(mInput, ++mFrame);
  }
  // SDL_PushEvent copies the event, so a local one is enough. A failed ASSERT here leaves only
  // Push(), and the calling test runs on.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    // The event's state field stays zero, which is SDL_RELEASED, even for a press: the type alone
    // tells down from up.
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void Motion(int x, int y, int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    // The relative movement is not worked out from x and y, so callers keep the two in step: from
    // 50 to 58 goes with dx 8.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
  }
  static void Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    // Only the keycode is filled in and the scancode stays zero, so the mapping under test has to
    // go by sym.
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    Push(e);
  }
  void SetUp() override {
    GlTest::SetUp();
    // A skip in GlTest::SetUp() returns only from that function, so it is checked again before SDL
    // is used.
    if (IsSkipped()) return;
    // Flushing drops only what is already queued. Pumping first brings in pending system events,
    // which could otherwise turn up in the test's first frame.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  InputState mInput;
  int mFrame = 0;
};

TEST_F(SdlInput, MouseIsOneTouchThatStaysStationaryWhileHeldStill) {
  Mouse(SDL_MOUSEBUTTONDOWN, 50, 100);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(mInput.touches().size(), 1u);
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(mInput.touches()[0].fingerId, 0);
  EXPECT_FLOAT_EQ(mInput.touches()[0].position.x, 50.0f);
  // SDL counts y down from the top, so 100 becomes kHeight - 100.
  EXPECT_FLOAT_EQ(mInput.touches()[0].position.y, kHeight - 100.0f) << "origin bottom left";
  EXPECT_TRUE(mInput.GetKeyDown(KeyCode::Mouse0));

  // No event is pushed for this frame: the change from Began to Stationary comes from the frame
  // step alone.
  Frame();
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Stationary);
  Motion(50, 100, 0, 0);
  Frame();
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Stationary) << "a report without movement";
  EXPECT_TRUE(mInput.GetKey(KeyCode::Mouse0));

  Motion(58, 100, 8, 0);
  Frame();
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(mInput.touches()[0].deltaPosition.x, 8.0f);

  Mouse(SDL_MOUSEBUTTONUP, 58, 100);
  Frame();
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(mInput.GetKeyUp(KeyCode::Mouse0));
  // The ended touch is still listed in the frame of its release and is gone one frame later.
  Frame();
  EXPECT_TRUE(mInput.touches().empty());
}

TEST_F(SdlInput, SdlsMouseCopiesOfTouchesAreIgnored) {
  // SDL marks the mouse events it makes up from touches with this id. Taking them too would report
  // one finger twice.
  Mouse(SDL_MOUSEBUTTONDOWN, 50, 100, SDL_TOUCH_MOUSEID);
  Frame();
  EXPECT_TRUE(mInput.touches().empty());
  EXPECT_FALSE(mInput.GetKey(KeyCode::Mouse0));
}

TEST_F(SdlInput, FingersBecomeTouchesFromOneInScreenPixels) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 3;
  e.tfinger.fingerId = 77;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.75f;
  Push(e);
  Frame();
  ASSERT_EQ(mInput.touches().size(), 1u);
  // SDL's finger id 77 becomes 1, as 0 is the mouse's touch.
  EXPECT_EQ(mInput.touches()[0].fingerId, 1);
  EXPECT_FLOAT_EQ(mInput.touches()[0].position.x, 0.25f * kWidth);
  // Finger positions are fractions of the window from its top, so 0.75 down is 0.25 of the height
  // up.
  EXPECT_FLOAT_EQ(mInput.touches()[0].position.y, 0.25f * kHeight);
  // The same event is reused, so the finger's ids and position carry over and only the type
  // changes.
  e.type = SDL_FINGERMOTION;
  Push(e);  // no movement
  Frame();
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Stationary);
  e.type = SDL_FINGERUP;
  Push(e);
  Frame();
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Ended);
}

TEST_F(SdlInput, KeysMapToTheGamesCodesAndRepeatsAreNotNewPresses) {
  struct Case {
    SDL_Keycode sym;
    KeyCode code;
  };
  // Two SDL keys share Escape. Each case ends with a release, so the second one still counts as a
  // new press.
  for (Case c : {Case{SDLK_SPACE, KeyCode::Space}, Case{SDLK_ESCAPE, KeyCode::Escape},
                 Case{SDLK_AC_BACK, KeyCode::Escape}, Case{SDLK_RETURN, KeyCode::Return}}) {
    Key(SDL_KEYDOWN, c.sym);
    Frame();
    EXPECT_TRUE(mInput.GetKeyDown(c.code)) << SDL_GetKeyName(c.sym);
    Key(SDL_KEYDOWN, c.sym, /*repeat=*/true);
    Frame();
    EXPECT_FALSE(mInput.GetKeyDown(c.code)) << SDL_GetKeyName(c.sym);
    EXPECT_TRUE(mInput.GetKey(c.code)) << SDL_GetKeyName(c.sym);
    Key(SDL_KEYUP, c.sym);
    Frame();
    EXPECT_TRUE(mInput.GetKeyUp(c.code)) << SDL_GetKeyName(c.sym);
  }
}

TEST_F(SdlInput, LosingFocusReleasesEverythingHeld) {
  Key(SDL_KEYDOWN, SDLK_SPACE);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  Frame();
  // A second frame takes both presses past their first frame, so they are plainly held when the
  // focus goes.
  Frame();
  ASSERT_TRUE(mInput.GetKey(KeyCode::Space));
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  Frame();
  EXPECT_FALSE(mInput.GetKey(KeyCode::Space));
  EXPECT_TRUE(mInput.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(mInput.GetKey(KeyCode::Mouse0));
  ASSERT_EQ(mInput.touches().size(), 1u);
  // The touch ends as Canceled, not Ended, so a lost focus can be told from a lifted finger.
  EXPECT_EQ(mInput.touches()[0].phase, TouchPhase::Canceled);
  // The button's release after coming back is not a second release.
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  Frame();
  EXPECT_FALSE(mInput.GetKeyUp(KeyCode::Mouse0));
}

TEST_F(SdlInput, MinimisingOrHidingPausesTheAppUntilTheWindowIsBack) {
  // Lives as long as the shared backend, which keeps pointing at it.
  static ApplicationPause pause;
  msBackend->AttachApplicationPause(pause);
  auto window = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  };
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  Frame();
  const struct {
    Uint8 away, back;
  } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
               {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}};
  for (const auto& c : cases) {
    Push(window(c.away));
    // SDL_PushEvent runs event filters and watches before it returns, so the pause can show here
    // without a PollEvents() call.
    EXPECT_TRUE(pause.paused()) << "paused as the event is queued, before any frame";
    Frame();
    EXPECT_FALSE(mInput.GetKey(KeyCode::Mouse0)) << "nothing stays held while away";
    Push(window(c.back));
    Frame();
    EXPECT_FALSE(pause.paused());
    EXPECT_TRUE(pause.TakeResumed());
  }
  // A desktop window that only loses the focus keeps playing.
  Push(window(SDL_WINDOWEVENT_FOCUS_LOST));
  Frame();
  EXPECT_FALSE(pause.paused());
}

TEST_F(SdlInput, ControllerAButtonIsJoystickButton0) {
  // The offscreen window never has focus, and SDL holds controller events back without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The virtual pad has 6 axes, 15 buttons and no hats. A negative result means that this SDL
  // cannot make one, and the test is skipped.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  if (index < 0) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
  Frame();  // the device-added event opens it
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  // The new value is only stored here. SDL turns it into a button event at its next joystick
  // update, which the following Frame() brings about.
  ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1), 0);
  Frame();
  EXPECT_TRUE(mInput.GetKeyDown(KeyCode::JoystickButton0));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  Frame();
  EXPECT_TRUE(mInput.GetKeyUp(KeyCode::JoystickButton0));
  // SDL counts opens of a joystick, so this gives up only the test's own reference.
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  // Lets the backend handle the removal, which the next SetUp() would otherwise flush unseen.
  Frame();
}

TEST_F(SdlInput, QuitEndsTheRun) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_FALSE(Frame());
}

}  // namespace

TEST_F(SdlInput, WindowHostRefusesAddressesThatAreNotWebAddresses) {
  Log log;
  log.SetEcho(false, false);
  std::unique_ptr<HostSystem> host = msBackend->CreateHost(log);
  ASSERT_NE(host, nullptr);
  host->OpenUrl("file:///etc/passwd");
  host->OpenUrl("javascript:alert(1)");
  // One error for each of the two addresses, so a refusal that logs nothing fails too.
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_TRUE(log.Contains("refused to open \"file:///etc/passwd\""));
}

namespace {

// The gamepad through SDL's own controller path: a virtual game controller is attached, its
// buttons go down and up, and the backend's pump turns them into the game's keys.
TEST_F(SdlInput, AGameControllersButtonsBecomeTheGamesKeys) {
  // The offscreen window never has focus, and SDL holds controller events back without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  ASSERT_TRUE(Frame());  // the backend opens the controller on its arrival
  const struct {
    SDL_GameControllerButton button;
    KeyCode key;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, KeyCode::JoystickButton0},
      {SDL_CONTROLLER_BUTTON_B, KeyCode::Escape},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::UpArrow},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::DownArrow},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::LeftArrow},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::RightArrow},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyCode::JoystickButton4},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::JoystickButton5},
  };
  for (const auto& c : cases) {
    SDL_JoystickSetVirtualButton(joystick, c.button, SDL_PRESSED);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(mInput.GetKeyDown(c.key)) << "button " << c.button;
    SDL_JoystickSetVirtualButton(joystick, c.button, SDL_RELEASED);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(mInput.GetKeyUp(c.key)) << "button " << c.button;
  }
  // A button the game gives no meaning makes no key.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, SDL_PRESSED);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(mInput.GetKey(KeyCode::JoystickButton0));
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
  ASSERT_TRUE(Frame());
}

TEST_F(SdlInput, ArrowKeysRepeatAsMovesButSpaceAndReturnDoNot) {
  Key(SDL_KEYDOWN, SDLK_DOWN);
  Key(SDL_KEYDOWN, SDLK_RETURN);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(mInput.GetKeyDown(KeyCode::DownArrow));
  EXPECT_TRUE(mInput.GetKeyDown(KeyCode::Return));
  Key(SDL_KEYDOWN, SDLK_DOWN, true);
  Key(SDL_KEYDOWN, SDLK_RETURN, true);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(mInput.GetKeyDown(KeyCode::DownArrow));
  EXPECT_FALSE(mInput.GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(mInput.GetKey(KeyCode::Return));
}

// A backend built on the SDL backend with a platform's rules (as the page's is in the browser):
// what its hooks say reaches the application pause and the input through the SDL backend's own
// event pump and lifecycle watch.
class RulesBackend : public SdlBackend {
 public:
  static std::unique_ptr<RulesBackend> Create(std::string& error) {
    SdlBackendConfig config;
    config.width = 100;
    config.height = 200;
    config.offscreen = true;
    config.resizable = false;
    config.fixedDt = 1.0f / 60.0f;
    ImplPtr impl = Open(config, error);
    return impl ? std::unique_ptr<RulesBackend>(new RulesBackend(std::move(impl))) : nullptr;
  }
  bool focusLossMeansAway = false;
  bool asksForPause = false;
  int backPresses = 0;

 protected:
  bool PausesOnFocusLoss() const override { return focusLossMeansAway; }
  bool PlatformAsksForPause() const override { return asksForPause; }
  int TakeBackPresses() override { return std::exchange(backPresses, 0); }

 private:
  explicit RulesBackend(ImplPtr impl) : SdlBackend(std::move(impl)) {}
};

TEST_F(SdlInput, ABackendBuiltOnItAddsItsPlatformsPauseFocusAndBackRules) {
  ApplicationPause pause;  // outlives the backend, which points at it
  std::string error;
  std::unique_ptr<RulesBackend> rules = RulesBackend::Create(error);
  ASSERT_NE(rules, nullptr) << error;
  rules->AttachApplicationPause(pause);
  InputState input;
  int frame = 0;
  auto step = [&] {
    input.BeginFrame();
    return rules->PollEvents(input, ++frame);
  };
  SDL_Event focusLost{};
  focusLost.type = SDL_WINDOWEVENT;
  focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_Event focusGained = focusLost;
  focusGained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;

  // Losing the focus: the desktop's rule keeps playing, a handheld browser's pauses.
  for (const bool away : {false, true}) {
    SCOPED_TRACE(away ? "focus loss means away" : "desktop rule");
    rules->focusLossMeansAway = away;
    Push(focusLost);
    EXPECT_EQ(pause.paused(), away) << "decided as the event is queued";
    ASSERT_TRUE(step());
    Push(focusGained);
    ASSERT_TRUE(step());
    EXPECT_FALSE(pause.paused());
  }

  // The platform's own ask (the page's overlay) holds the game for as long as it lasts.
  rules->asksForPause = true;
  ASSERT_TRUE(step());
  EXPECT_TRUE(pause.paused());
  rules->asksForPause = false;
  ASSERT_TRUE(step());
  EXPECT_FALSE(pause.paused());

  // Back presses from outside the window are presses of the back key in the next frame only.
  rules->backPresses = 2;
  ASSERT_TRUE(step());
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(input.GetKey(KeyCode::Escape)) << "down and up within the frame";
  ASSERT_TRUE(step());
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));
  msBackend->MakeCurrent();
}

TEST_F(SdlInput, AMouseMovingWithoutAButtonIsReportedButMakesNoTouch) {
  Motion(40, 40, 3, 0);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(mInput.pointerMoved());
  EXPECT_TRUE(mInput.touches().empty());
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(mInput.pointerMoved());
}

}  // namespace
