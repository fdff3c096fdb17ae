/*
 * Feeds frame times to a StepClock and checks how many fixed steps each frame runs and what part
 * of a step is left over. Display times rounded to a microsecond first pass through
 * SnapToStepRatio, because their rounding error would add up over a long run. A StepClock carries
 * its remainder from call to call, so each scenario starts with a new one.
 */
#include "platform/core/step_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

struct Display {
  const char* name;
  double frame;            // display frame time, as the command line gives it
  std::string pattern;     // steps run by each of the first frames
  int frames, totalSteps;  // after this many frames, this many steps
};

// Steps per frame, frame by frame: "0101" is a step every second frame.
std::string Pattern(StepClock& clock, double frame, size_t n) {
  std::string out;
  // The count becomes a single digit, which holds for 0 to 9 steps per frame.
  for (size_t i = 0; i < n; ++i) out += static_cast<char>('0' + clock.Frame(frame));
  return out;
}

}  // namespace

TEST(StepClock, EachDisplayRateRunsTheStepsOfItsTime) {
  // Each row covers ten minutes, 600 s at 60 steps, hence 36000. At 144 Hz a frame is 5/12 of a
  // step: the sums 5, 10, 15, 20, 25 pass 12 at the third frame and 24 at the fifth, which gives
  // "00101".
  const Display displays[] = {
      {"60 Hz", 0.016667, "111111111111", 36000, 36000},
      {"120 Hz", 0.008333, "010101010101", 72000, 36000},
      {"90 Hz", 0.011111, "011011011011", 54000, 36000},
      {"144 Hz", 0.006944, "001010010101", 86400, 36000},
      {"45 Hz", 0.022222, "112112112112", 27000, 36000},
      {"30 Hz", 0.033333, "222222222222", 18000, 36000},
  };
  for (const Display& d : displays) {
    StepClock clock(kStep);
    // Unsnapped, 0.008333 is a third of a microsecond short of half a step; over 72000 frames that
    // loses 0.024 s, more than a whole step.
    const double frame = SnapToStepRatio(d.frame, kStep);
    EXPECT_EQ(Pattern(clock, frame, d.pattern.size()), d.pattern) << d.name;
    // Ten minutes later the steps are still in the frames they belong to: no drift.
    StepClock longRun(kStep);
    int steps = 0;
    for (int i = 0; i < d.frames; ++i) steps += longRun.Frame(frame);
    EXPECT_EQ(steps, d.totalSteps) << d.name;
    EXPECT_NEAR(longRun.interpolation(), 0.0, 1e-6) << d.name;
  }
}

TEST(StepClock, OnlyTimesNearAWholeRatioOfTheStepAreSnapped) {
  struct Case {
    double seconds, expected;
  };
  // The last three times must come back unchanged. For instance, 0.016 is 0.96 of a step, too far
  // from 1 to be taken for it.
  const Case cases[] = {
      {0.016667, kStep},
      {0.008333, kStep / 2},
      {0.011111, kStep * 2 / 3},
      {0.006944, kStep * 5 / 12},
      {0.033333, kStep * 2},
      {0.0123, 0.0123},
      {0.016, 0.016},
      {0.0041, 0.0041},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(SnapToStepRatio(c.seconds, kStep), c.expected) << c.seconds;
}

TEST(StepClock, TheBoundAbsorbsAStallAndKeepsThePartOfAStep) {
  StepClock clock(kStep);
  clock.SetMaxStepsPerFrame(3);
  // This frame holds 60.5 steps. Three run, the other 57 whole ones are dropped, and the half
  // stays to be completed by the next half step.
  EXPECT_EQ(clock.Frame(1.0 + kStep / 2), 3);
  EXPECT_NEAR(clock.interpolation(), 0.5, 1e-6);
  EXPECT_EQ(clock.Frame(kStep / 2), 1) << "no burst of catch-up after the stall";
  EXPECT_EQ(clock.Frame(kStep), 1);
}

TEST(StepClock, InterpolationIsThePartOfAStepGathered) {
  StepClock clock(kStep);
  clock.Frame(kStep / 4);
  EXPECT_NEAR(clock.interpolation(), 0.25, 1e-9);
  clock.Frame(kStep / 2);
  EXPECT_NEAR(clock.interpolation(), 0.75, 1e-9);
  // 0.75 and 0.5 make 1.25 steps: one runs and a quarter remains.
  clock.Frame(kStep / 2);
  EXPECT_NEAR(clock.interpolation(), 0.25, 1e-9);
}

TEST(StepClock, JitteredFramesStayInTheirRangeAndNeverRunTwoSteps) {
  for (uint64_t seed : {0u, 1u, 12345u}) {
    FrameJitter jitter(seed);
    FrameJitter again(seed);
    StepClock clock(1.0f / 60.0f);
    double shortest = 1.0, longest = 0.0, total = 0.0;
    int steps = 0;
    for (int i = 0; i < 20000; ++i) {
      const double t = jitter.Next();
      ASSERT_EQ(t, again.Next()) << "the same seed, the same frames";
      shortest = std::min(shortest, t);
      longest = std::max(longest, t);
      total += t;
      const int n = clock.Frame(t);
      ASSERT_LE(n, 1) << "frame " << i;
      steps += n;
    }
    EXPECT_GE(shortest, 0.004);
    // The longest frame is below a step of about 0.016667 s, so a remainder under one step plus
    // one frame cannot reach two steps.
    EXPECT_LE(longest, 0.0166);
    // The small addition keeps a quotient that rounding left just under a whole number from being
    // cut to one step too few.
    EXPECT_EQ(steps, static_cast<int>(total / (1.0f / 60.0f) + 1e-9));
  }
}
