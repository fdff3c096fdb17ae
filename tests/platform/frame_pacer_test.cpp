// The frame pacer on made-up frame times: with working vsync it never sleeps; without it a
// quick frame sleeps out the refresh period; vsync that the driver ignores is found out and
// paced from then on; a late frame is not made up for.
#include "platform/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/param_name.h"

namespace {

constexpr double kPeriod = 1.0 / 60.0;

struct PacerCase {
  const char* name;
  bool vsync;
  std::vector<double> work;   // seconds each frame takes from its start to its present
  std::vector<double> sleep;  // the sleep expected after each present
};

class FramePacerCases : public ::testing::TestWithParam<PacerCase> {};

TEST_P(FramePacerCases, SleepsOutTheRestOfTheRefreshWhenTheSwapDoesNotWait) {
  const PacerCase& c = GetParam();
  ASSERT_EQ(c.work.size(), c.sleep.size());
  double now = 10.0;
  FramePacer pacer(c.vsync, now);
  for (size_t i = 0; i < c.work.size(); ++i) {
    now += c.work[i];
    const double sleep = pacer.AfterPresent(now, kPeriod);
    EXPECT_NEAR(sleep, c.sleep[i], 1e-9) << "frame " << i;
    now += sleep;
  }
}

const double p = kPeriod;
INSTANTIATE_TEST_SUITE_P(
    Frames, FramePacerCases,
    ::testing::Values(
        PacerCase{"VsyncThatWaitsNeverSleeps", true, {p, p, p, p}, {0, 0, 0, 0}},
        PacerCase{"WithoutVsyncAQuickFrameSleepsTheRest",
                  false,
                  {0.002, 0.004, 0.010},
                  {p - 0.002, p - 0.004, p - 0.010}},
        PacerCase{"ALateFrameIsNotMadeUpFor",
                  false,
                  {0.002, 0.030, 0.002, 0.002},
                  {p - 0.002, 0, p - 0.002, p - 0.002}},
        PacerCase{"IgnoredVsyncIsFoundAfterEightQuickSwaps",
                  true,
                  {0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001},
                  {0, 0, 0, 0, 0, 0, 0, 0, p - 0.001, p - 0.001}},
        PacerCase{"AnOccasionalQuickSwapWithVsyncIsNoProof",
                  true,
                  {0.001, 0.001, 0.001, p, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, p},
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    test::ParamName());

TEST(FramePacer, AResumedWindowStartsAfreshInsteadOfCatchingUp) {
  FramePacer pacer(false, 0.0);
  EXPECT_NEAR(pacer.AfterPresent(0.002, kPeriod), kPeriod - 0.002, 1e-9);
  pacer.Restart(100.0);  // minimised for a while
  EXPECT_NEAR(pacer.AfterPresent(100.003, kPeriod), kPeriod - 0.003, 1e-9);
}

TEST(FramePacer, AnUnknownRefreshRateCountsAsSixtyHertz) {
  FramePacer pacer(false, 0.0);
  EXPECT_NEAR(pacer.AfterPresent(0.002, 0.0), 1.0 / 60.0 - 0.002, 1e-9);
}

}  // namespace
