#include <gtest/gtest.h>

#include "platform/input.h"

TEST(InputState, TouchPhasesFollowTheFrames) {
  InputState in;
  struct Frame {
    std::function<void()> events;
    TouchPhase expected;
  };
  const std::vector<Frame> frames = {
      {[&] { in.TouchDown(1, {10, 10}); }, TouchPhase::Began},
      {[] {}, TouchPhase::Stationary},  // held without moving
      {[&] { in.TouchMove(1, {12, 10}); }, TouchPhase::Moved},
      {[] {}, TouchPhase::Stationary},
      {[&] { in.TouchUp(1, {12, 10}); }, TouchPhase::Ended},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    in.BeginFrame();
    frames[i].events();
    ASSERT_EQ(in.touches().size(), 1u) << "frame " << i;
    EXPECT_EQ(in.touches()[0].phase, frames[i].expected) << "frame " << i;
  }
  in.BeginFrame();
  EXPECT_TRUE(in.touches().empty());
}

TEST(InputState, ATapWithinOneFrameIsSeenAsBeganThenEnded) {
  InputState in;
  in.BeginFrame();
  in.TouchDown(3, {1, 1});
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
  in.KeyDown(KeyCode::Space);
  EXPECT_FALSE(in.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(in.GetKey(KeyCode::Space));
  in.KeyUp(KeyCode::Space);
  EXPECT_TRUE(in.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(in.GetKey(KeyCode::Space));
}
