/*
 * Loads small UI trees from JSON, runs the engine frame by frame and checks what animation clips
 * do to alpha, scale and rotation, and when their end events arrive. A clip's end event reaches
 * Receiver, which logs it with the frame count in the global gCalls; tests note the count before
 * stepping and compare. That log outlives a test, so the fixture clears it, and so does the loop
 * over display rates. Loading errors and easing curves are tested without the fixture.
 */
#include "platform/ui/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/front_doors.h"
#include "platform/ui/canvas.h"
#include "ui/ui_world.h"

namespace {

struct Call {
  std::string method;
  int frame;
};
// Global because the loader creates Receiver from its type name in the JSON, which leaves no place
// to hand it a list.
std::vector<Call> gCalls;

/// Answers OnHideComplete and OnFadeComplete, noting the frame.
class Receiver : public Component, public AnimationEventReceiver {
 public:
  // Returning false tells the caller that this component does not handle the method.
  bool OnAnimationEvent(std::string_view method) override {
    if (method != "OnHideComplete" && method != "OnFadeComplete") return false;
    gCalls.push_back({std::string(method), Time::frameCount()});
    // Switches off the animated object from inside its own end event, so the animation must cope
    // with being deactivated at that moment.
    if (method == "OnHideComplete") gameObject()->SetActive(false);
    return true;
  }
};

// FadeIn starts by itself as the default clip, while FadeOut waits for the trigger "Hide". FadeOut
// eases alpha but not scale, so one moment shows both kinds of interpolation.
const char* kOverlay = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Overlay", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
    {"type": "Image"}, {"type": "Receiver"},
    {"type": "Animation", "defaultClip": "FadeIn", "clips": [
      {"name": "FadeIn", "onEnd": "OnFadeComplete", "tracks": [
        {"property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.2, "value": 1}]}]},
      {"name": "FadeOut", "trigger": "Hide", "onEnd": "OnHideComplete", "tracks": [
        {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0, "ease": "in"}]},
        {"property": "scale", "keys": [{"time": 0, "value": [1, 1]}, {"time": 0.5, "value": [2, 3]}]}]}]}]}]})";

// Frame counts in the expectations are in these fixed steps, not in display frames.
constexpr int kStepsPerSecond = 60;

class Animations : public ::testing::Test {
 protected:
  // The type must be registered before a test loads JSON that names "Receiver".
  Animations() : world([](ComponentRegistry& r) { r.Register<Receiver>("Receiver"); }) {
    gCalls.clear();
  }
  // Runs display frames of dt seconds each. At 30 frames per second one call of Frame covers two
  // 1/60 s steps; at 120 it covers half of one.
  void Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
      world.engine.input().BeginFrame();
      world.engine.Frame(dt);
    }
  }
  UiWorld world;
};

}  // namespace

// The overlay fades in on activation and reports OnFadeComplete after 0.2 s; the trigger
// "Hide" plays the half-second fade out, whose end calls OnHideComplete once, on the 1/60 s
// step at which half a second has passed, at every display rate.
TEST_F(Animations, HideRunsItsClipAndCallsTheEndMethodOnceOnTime) {
  for (int fps : {30, 60, 120}) {
    SCOPED_TRACE(std::to_string(fps) + " frames per second");
    gCalls.clear();
    world.Load(kOverlay);
    const float dt = 1.0f / static_cast<float>(fps);
    GameObject* overlay = world.Find("Canvas/Overlay");
    auto* anim = overlay->GetComponent<Animation>();
    auto* group = overlay->GetComponent<CanvasGroup>();
    ASSERT_TRUE(anim->hasClips());
    EXPECT_EQ(anim->playing(), "FadeIn");
    EXPECT_EQ(group->alpha, 0.0f);  // the first pose at once, before any frame

    const int start = Time::frameCount();
    Step(fps, dt);  // a second: the fade-in ended after a fifth
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].method, "OnFadeComplete");
    // 60 / 5 = 12 steps, the same for all three rates, although 0.2 s is 6 display frames at 30
    // and 24 at 120.
    EXPECT_EQ(gCalls[0].frame, start + kStepsPerSecond / 5);  // steps start + 1 ... advance it
    EXPECT_EQ(group->alpha, 1.0f);

    const int hidden = Time::frameCount();  // set between frames: shown from the next one on
    anim->SetTrigger("Hide");
    // 5, 10 or 20 frames, each time 1/6 s of the 0.5 s clip. Alpha is then 1 - 1/9 = 0.889 and the
    // y scale 1 + 2 * 1/3 = 1.667.
    Step(fps / 6, dt);                                    // a third of the clip
    EXPECT_NEAR(group->alpha, 1.0f - 1.0f / 9.0f, 1e-4);  // eased in: (1/3)² of the way
    EXPECT_NEAR(overlay->transform().localScale().y, 5.0f / 3.0f, 1e-4);  // linear
    // Runs well past the end, so a second OnHideComplete would show up in the count.
    Step(fps, dt);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].method, "OnHideComplete");
    EXPECT_EQ(gCalls[1].frame, hidden + kStepsPerSecond / 2);
    // The last pose has to be applied even though the end event deactivates the object.
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(overlay->activeSelf());

    overlay->SetActive(true);  // shown again: the default clip starts over
    EXPECT_EQ(anim->playing(), "FadeIn");
  }
}

TEST_F(Animations, RealTimeIsNotBoundedLikeGameTime) {
  // A real clock's frame runs at most a few steps: a stall is absorbed by game time.
  world.engine.stepClock().SetMaxStepsPerFrame(StepClock::kMaxStepsPerRealFrame);
  world.Load(kOverlay);
  auto* anim = world.Find("Canvas/Overlay")->GetComponent<Animation>();
  // At most 0.1 s of the 0.2 s fade-in has passed, so the trigger interrupts a running clip and
  // the new one counts from zero.
  Step(1, 0.1f);
  anim->SetTrigger("Hide");
  Step(1, 0.4f);
  constexpr float kBounded = StepClock::kMaxStepsPerRealFrame / 60.0f;
  EXPECT_NEAR(anim->clipTime(), kBounded, 1e-5);
  // Changing the clock in mid-clip keeps the time reached; only later frames advance by their full
  // length.
  anim->unscaledTime = true;
  Step(1, 0.1f);
  EXPECT_NEAR(anim->clipTime(), kBounded + 0.1f, 1e-5);
}

TEST_F(Animations, UnhandledMethodsAndUnknownTriggersAreReportedOnce) {
  world.Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Logo", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "Animation", "clips": [{"name": "Pop", "onEnd": "OnPopped", "tracks": [
        {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 0.1, "value": 90}]}]}]}]}]})");
  auto* anim = world.Find("Canvas/Logo")->GetComponent<Animation>();
  // Ten frames are about 0.167 s, longer than the 0.1 s clip, so each pass ends it and raises its
  // event again. The second pass must add no errors.
  for (int i = 0; i < 2; ++i) {
    // The clip has no "trigger" field and is started by its name.
    anim->SetTrigger("Pop");
    anim->SetTrigger("Spin");
    Step(10, 1.0f / 60.0f);
  }
  EXPECT_FLOAT_EQ(world.Find("Canvas/Logo")->transform().localRotation(), 90.0f);
  const auto errors = world.engine.log().Errors();
  ASSERT_EQ(errors.size(), 2u);
  // The unknown trigger is reported first because SetTrigger runs before the frames in which the
  // clip ends. It also leaves "Pop" playing, as the final 90 degrees show.
  EXPECT_NE(errors[0].find("UI: object \"Canvas/Logo\": Animation has no clip \"Spin\""),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("no component handles the animation event \"OnPopped\""),
            std::string::npos)
      << errors[1];
}

// The second key goes back from 0.5 to 0.1, so the whole scene is refused and the message must
// point at keys[1].
TEST(AnimationLoading, ClipErrorsNameTheirPath) {
  UiWorld world;
  world.dir.Write("bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Animation",
      "clips": [{"name": "X", "tracks": [{"property": "alpha",
        "keys": [{"time": 0.5, "value": 1}, {"time": 0.1, "value": 0}]}]}]}]}]})");
  EXPECT_EQ(world.engine.scenes().LoadSceneFileImmediate("bad.json", LoadSceneMode::Single),
            nullptr);
  ASSERT_FALSE(world.engine.log().Errors().empty());
  EXPECT_NE(world.engine.log().Errors().front().find(
                "objects[0].components[0].clips[0].tracks[0].keys[1] (object \"A\", type "
                "Animation): keys must be in time order"),
            std::string::npos)
      << world.engine.log().Errors().front();
}

TEST(Easing, EndsAreFixedAndCurvesBendTheRightWay) {
  // Step is left out here because it does not interpolate; below it still gives 0 at 0.99.
  for (Ease e : {Ease::Linear, Ease::In, Ease::Out, Ease::InOut, Ease::OutBack}) {
    EXPECT_NEAR(ApplyEase(e, 0.0f), 0.0f, 1e-6);
    EXPECT_NEAR(ApplyEase(e, 1.0f), 1.0f, 1e-6);
  }
  EXPECT_LT(ApplyEase(Ease::In, 0.5f), 0.5f);
  EXPECT_GT(ApplyEase(Ease::Out, 0.5f), 0.5f);
  EXPECT_NEAR(ApplyEase(Ease::InOut, 0.5f), 0.5f, 1e-6);
  EXPECT_GT(ApplyEase(Ease::OutBack, 0.8f), 1.0f);  // overshoots
  EXPECT_EQ(ApplyEase(Ease::Step, 0.99f), 0.0f);
}
