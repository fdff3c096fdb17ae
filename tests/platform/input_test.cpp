/*
 * Plays the platform's part for InputState by calling it directly: BeginFrame opens a frame, the
 * Touch and Key calls deliver its events, and the queries then read the outcome. Phases, key edges
 * and claims age when BeginFrame runs, so the order of these calls decides what each check sees.
 * The router tests let handlers append to one shared log, so that running order and visible claims
 * can be compared as a single list.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input_router.h"

TEST(InputState, TouchPhasesFollowTheFrames) {
  InputState in;
  struct Frame {
    std::function<void()> events;
    TouchPhase expected;
  };
  const std::vector<Frame> frames = {
      {[&] {
         in.TouchDown(1, {10, 10});
       },
       TouchPhase::Began},
      {[] {}, TouchPhase::Stationary},  // held without moving
      {[&] {
         in.TouchMove(1, {12, 10});
       },
       TouchPhase::Moved},
      {[] {}, TouchPhase::Stationary},
      {[&] {
         in.TouchUp(1, {12, 10});
       },
       TouchPhase::Ended},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    // The frame must open before its events arrive. BeginFrame turns last frame's Began or Moved
    // into Stationary, so calling it after the events would age the new phase before it is read.
    in.BeginFrame();
    frames[i].events();
    ASSERT_EQ(in.touches().size(), 1u) << "frame " << i;
    EXPECT_EQ(in.touches()[0].phase, frames[i].expected) << "frame " << i;
  }
  // An ended touch stays listed for its up frame and is dropped by the next BeginFrame.
  in.BeginFrame();
  EXPECT_TRUE(in.touches().empty());
}

TEST(InputState, ATapWithinOneFrameIsSeenAsBeganThenEnded) {
  InputState in;
  in.BeginFrame();
  in.TouchDown(3, {1, 1});
  // The lift is held back while the touch is still Began, so code that polls once a frame sees
  // both phases.
  in.TouchUp(3, {1, 1});
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  in.BeginFrame();
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
}

TEST(InputState, KeyEdgesLastOneFrame) {
  InputState in;
  in.BeginFrame();
  in.KeyDown(KeyCode::Space);
  in.KeyDown(KeyCode::Space);  // key repeat is not a new press
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(in.GetKey(KeyCode::Space));
  in.BeginFrame();
  // A repeat in a later frame must not renew the edge either; the key simply counts as held.
  in.KeyDown(KeyCode::Space);
  EXPECT_FALSE(in.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(in.GetKey(KeyCode::Space));
  in.KeyUp(KeyCode::Space);
  EXPECT_TRUE(in.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(in.GetKey(KeyCode::Space));
}

TEST(InputClaims, AClaimLastsUntilTheKeyOrFingerIsLiftedThenEnds) {
  InputState in;
  in.BeginFrame();
  in.KeyDown(KeyCode::Space);
  in.TouchDown(3, {10, 10});
  in.ClaimKey(KeyCode::Space);
  in.ClaimTouch(3);
  // Held on: still claimed.
  in.BeginFrame();
  EXPECT_TRUE(in.IsKeyClaimed(KeyCode::Space));
  EXPECT_TRUE(in.IsTouchClaimed(3));
  // The up frame is claimed too, so a release is not seen either.
  in.KeyUp(KeyCode::Space);
  in.TouchUp(3, {10, 10});
  EXPECT_TRUE(in.IsKeyClaimed(KeyCode::Space));
  EXPECT_TRUE(in.IsTouchClaimed(3));
  // A new press with the same key and finger starts unclaimed.
  in.BeginFrame();
  in.KeyDown(KeyCode::Space);
  in.TouchDown(3, {20, 20});
  EXPECT_FALSE(in.IsKeyClaimed(KeyCode::Space));
  EXPECT_FALSE(in.IsTouchClaimed(3));
}

TEST(InputClaims, ATapWithinOneFrameStaysClaimedThroughItsEndedFrame) {
  InputState in;
  in.BeginFrame();
  in.TouchDown(1, {5, 5});
  in.TouchUp(1, {5, 5});
  // The finger is already up, but its touch is still listed as Began, so the claim is accepted and
  // has to last into the delayed Ended frame.
  in.ClaimTouch(1);
  in.BeginFrame();
  ASSERT_EQ(in.touches().at(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.IsTouchClaimed(1));
  in.BeginFrame();
  EXPECT_FALSE(in.IsTouchClaimed(1));
}

TEST(InputClaims, ClaimingWhatIsNotDownDoesNothing) {
  InputState in;
  in.BeginFrame();
  // Claims made before the press must not be stored and then applied to the press that follows.
  in.ClaimKey(KeyCode::Escape);
  in.ClaimTouch(9);
  in.KeyDown(KeyCode::Escape);
  in.TouchDown(9, {1, 1});
  EXPECT_FALSE(in.IsKeyClaimed(KeyCode::Escape));
  EXPECT_FALSE(in.IsTouchClaimed(9));
}

namespace {
// Records its name when called and claims Space if told to.
struct RecordingHandler : InputHandler {
  RecordingHandler(std::string n, std::vector<std::string>& l, bool c = false)
      : name(std::move(n)), log(l), claims(c) {}
  void OnInput(InputState& input) override {
    // The claim state is logged before this handler makes its own claim, so a mark always comes
    // from an earlier claim.
    log.push_back(name + (input.IsKeyClaimed(KeyCode::Space) ? "(saw claim)" : ""));
    if (claims) input.ClaimKey(KeyCode::Space);
    if (onInput) onInput();
  }
  std::string name;
  std::vector<std::string>& log;
  bool claims;
  std::function<void()> onInput;
};
}  // namespace

TEST(InputRouter, HigherOrderRunsFirstAndLaterHandlersSeeItsClaims) {
  InputState in;
  in.BeginFrame();
  in.KeyDown(KeyCode::Space);
  std::vector<std::string> log;
  RecordingHandler game("game", log), ui("ui", log, true), overlay("overlay", log), ui2("ui2", log);
  InputRouter router;
  router.Add(game, 0);
  router.Add(ui, 10);
  router.Add(overlay, 100);
  router.Add(ui2, 10);  // same order as ui: after it
  router.Route(in);
  EXPECT_EQ(log, (std::vector<std::string>{"overlay", "ui", "ui2(saw claim)", "game(saw claim)"}));
}

TEST(InputRouter, AHandlerRemovedDuringThePassIsNotCalledAndOneAddedWaitsAFrame) {
  InputState in;
  std::vector<std::string> log;
  RecordingHandler first("first", log), second("second", log), added("added", log);
  InputRouter router;
  router.Add(first, 1);
  router.Add(second, 0);
  // The change happens mid-pass: second, at order 0, has not had its turn yet, and added joins at
  // an order the pass has still to reach.
  first.onInput = [&] {
    router.Remove(second);
    router.Add(added, 0);
  };
  router.Route(in);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  first.onInput = nullptr;
  router.Route(in);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "added"}));
}
