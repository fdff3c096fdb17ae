/*
 * Checks the three parts that handle an app going away and coming back. ApplicationPause keeps a
 * set of reasons and is paused while one of them holds; it tells listeners about flips of that
 * state and latches a resume until TakeResumed collects it. FrameClock drops the time spent away,
 * and the engine's audio clock stops between the two flips.
 */
#include "platform/core/app_pause.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/frame_clock.h"
#include "platform/engine.h"

using Reason = ApplicationPause::Reason;

TEST(ApplicationPause, PausedWhileAnyReasonHoldsAndListenersHearOnlyChanges) {
  ApplicationPause pause;
  std::vector<bool> heard;
  const int id = pause.AddListener([&](bool paused) { heard.push_back(paused); });
  pause.Set(Reason::Hidden, true);
  pause.Set(Reason::Minimised, true);  // already paused: no news
  pause.Set(Reason::Hidden, false);    // still minimised
  EXPECT_TRUE(pause.paused());
  EXPECT_TRUE(pause.has(Reason::Minimised));
  EXPECT_FALSE(pause.has(Reason::Hidden));
  pause.Set(Reason::Minimised, false);
  pause.Set(Reason::Page, false);  // clearing a reason that was not set changes nothing
  // Five Set calls so far, but the state flipped just twice: on with Hidden, off when Minimised,
  // the last reason, cleared.
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  pause.RemoveListener(id);
  pause.Set(Reason::Page, true);
  EXPECT_EQ(heard.size(), 2u) << "a removed listener hears nothing";
}

TEST(ApplicationPause, ResumedIsTakenOnceAndOnlyOnceTheLastReasonClears) {
  ApplicationPause pause;
  EXPECT_FALSE(pause.TakeResumed()) << "never paused";
  pause.Set(Reason::Hidden, true);
  pause.Set(Reason::FocusLost, true);
  pause.Set(Reason::Hidden, false);
  EXPECT_FALSE(pause.TakeResumed()) << "still away";
  pause.Set(Reason::FocusLost, false);
  EXPECT_TRUE(pause.TakeResumed());
  EXPECT_FALSE(pause.TakeResumed());
  // Away and back between two frames (a hidden page's events arrive together on return).
  pause.Set(Reason::Hidden, true);
  // No frame ran while it was paused, so the resume has to be latched by Set itself and not found
  // by comparing states per frame.
  pause.Set(Reason::Hidden, false);
  EXPECT_TRUE(pause.TakeResumed());
}

TEST(FrameClock, MeasuresFramesButTheFirstAfterAPauseIsOneNominalFrame) {
  // A first argument of 0 means measured steps; the second is the start time, so 100.02 gives
  // 0.02.
  FrameClock clock(0.0f, 100.0);
  EXPECT_FLOAT_EQ(clock.Next(100.02), 0.02f);
  EXPECT_FLOAT_EQ(clock.Next(100.05), 0.03f);
  // Ten seconds away: neither the gap nor the engine's clamp, one nominal frame.
  clock.Resume();
  EXPECT_FLOAT_EQ(clock.Next(110.05), FrameClock::kNominalFrame);
  EXPECT_FLOAT_EQ(clock.Next(110.07), 0.02f) << "measuring goes on from the resumed frame";

  FrameClock fixed(0.02f, 0.0);
  fixed.Resume();
  EXPECT_FLOAT_EQ(fixed.Next(10.0), 0.02f) << "a fixed step stays fixed";
  EXPECT_FLOAT_EQ(fixed.Next(10.5), 0.02f);
}

TEST(ApplicationPause, TheEnginesAudioStopsWhileAwayAndGoesOnWhereItWas) {
  Engine engine;
  engine.Frame(0.1f);
  const double before = engine.audio().dspTime();
  engine.applicationPause().Set(Reason::Hidden, true);
  // Checked before another Frame: suspension takes effect inside Set.
  EXPECT_TRUE(engine.audio().suspended());
  engine.Frame(0.1f);
  EXPECT_EQ(engine.audio().dspTime(), before) << "the audio clock stands still while away";
  engine.applicationPause().Set(Reason::Hidden, false);
  EXPECT_FALSE(engine.audio().suspended());
  engine.Frame(0.1f);
  EXPECT_GT(engine.audio().dspTime(), before);
}
