#include "gameplay/level_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {
// A level small enough to work out by hand. The ball waits on wall "Start" for 11 frames, then
// runs one unit a frame; past position 100 it falls off and dies. A press leaves the wall at the
// position of the frame before it: from 30 to 50 it lands on "Top" 20 frames later at that
// position less 30 (a 21-frame window), from 60 to 64 it flies straight into the goal (5
// frames), anywhere else it dies 10 frames later. On "Top" a press from `topLow` to `topHigh`
// wins 10 frames later; a press in flight does nothing. The numbers are the defaults below.
struct ToyLevel {
  int topLow = 20;
  int topHigh = 40;
  int directLow = 60;  // the straight shot at the goal; none when directLow > directHigh
  int directHigh = 64;
  std::string loadError;

  RunRecord Play(const std::vector<std::pair<int, int>>& hold, int maxFrames) const {
    auto pressed = [&](int frame) {
      return std::any_of(hold.begin(), hold.end(),
                         [&](auto r) { return frame >= r.first && frame <= r.second; });
    };
    RunRecord r;
    std::string wall = "Start";
    float pos = 0.0f, y = 0.0f;
    int waitUntil = 11;    // Start does not move before this frame
    int flightEnds = 0;    // the frame a flight ends
    std::string flightTo;  // "Top", "win" or "dead"
    float flightPos = 0.0f;
    for (int frame = 1; frame <= maxFrames; ++frame) {
      if (wall.empty()) {
        if (frame == flightEnds) {
          if (flightTo == "Top") {
            wall = "Top";
            pos = flightPos;
            y = 10.0f;
          } else {
            r.outcome = flightTo;
          }
        }
      } else if (pressed(frame) && frame > waitUntil + 1) {
        const float p = pos;
        const bool start = wall == "Start";
        wall.clear();
        if (start && p >= 30 && p <= 50) {
          flightTo = "Top", flightEnds = frame + 20, flightPos = p - 30;
        } else if (start && p >= directLow && p <= directHigh) {
          flightTo = "win", flightEnds = frame + 15;
        } else if (!start && p >= topLow && p <= topHigh) {
          flightTo = "win", flightEnds = frame + 10;
        } else {
          flightTo = "dead", flightEnds = frame + 10;
        }
        y += 1.0f;
      } else if (frame > waitUntil) {
        pos += 1.0f;
        if (pos > 100) r.outcome = "dead";
      }
      r.frames.push_back({true, wall, pos, 0.0f, y});
      if (r.outcome != "running") {
        r.outcomeFrame = frame;
        break;
      }
    }
    return r;
  }
};

// Plays the toy level a few frames per Advance, as a real run is played in slices.
class ToyRun : public LevelRunInProgress {
 public:
  ToyRun(RunRecord whole, int maxFrames, std::string error)
      : mWhole(std::move(whole)), mMax(maxFrames), mError(std::move(error)) {}
  bool Advance(int& budget) override {
    while (budget > 0 && !Over()) {
      --budget;
      mRecord.frames.push_back(mWhole.frames[mRecord.frames.size()]);
      if (mRecord.last() == mWhole.outcomeFrame) {
        mRecord.outcome = mWhole.outcome;
        mRecord.outcomeFrame = mWhole.outcomeFrame;
      }
    }
    return Over();
  }
  const RunRecord& record() const override { return mRecord; }
  const std::string& error() const override { return mError; }

 private:
  bool Over() const {
    return !mError.empty() || mRecord.outcome != "running" || mRecord.last() >= mMax ||
           mRecord.last() >= mWhole.last();
  }
  RunRecord mWhole, mRecord;
  int mMax;
  std::string mError;
};

class ToySimulator : public LevelSimulator {
 public:
  explicit ToySimulator(ToyLevel level) : mLevel(std::move(level)) {}
  std::unique_ptr<LevelRunInProgress> Begin(const std::vector<std::pair<int, int>>& hold,
                                            int maxFrames) override {
    ++begun;
    return std::make_unique<ToyRun>(mLevel.Play(hold, maxFrames), maxFrames, mLevel.loadError);
  }
  int begun = 0;

 private:
  ToyLevel mLevel;
};

SolveReport SolveAtOnce(LevelSimulator& simulator) {
  LevelSolver solver(simulator);
  EXPECT_TRUE(solver.Step(std::numeric_limits<int>::max()));
  return solver.report();
}

TEST(LevelSolver, TakesTheWidestRouteAndCentresEachJumpInItsWindow) {
  ToySimulator simulator(ToyLevel{});
  const SolveReport report = SolveAtOnce(simulator);
  ASSERT_TRUE(report.won) << report.Summary();
  // Via Top (21-frame windows) rather than straight at the goal (5 frames). Position p is
  // reached at frame p + 11, so the press for p = 40 is frame 52; it lands at 72 on Top at 10,
  // and Top's middle, 30, is left by the press of frame 93.
  EXPECT_EQ(report.schedule, "52,93");
  ASSERT_EQ(report.route.size(), 2u);
  EXPECT_EQ(report.route[0].wall, "Start");
  EXPECT_EQ(report.route[0].window, 21);
  EXPECT_EQ(report.route[1].wall, "Top");
  EXPECT_EQ(report.route[1].window, 21);
  EXPECT_EQ(report.narrowest, 21);
  // 350 ms of window against a 25 ms spread: nearly every attempt wins.
  EXPECT_GT(report.winRate, 0.99);
  EXPECT_FALSE(report.path.empty());
  EXPECT_EQ(report.runs, simulator.begun);
}

TEST(LevelSolver, AKnownRouteThatWinsIsMeasuredAsItIsAnyOtherIsSearchedFor) {
  // The straight shot (positions 60-64, presses 72-76) is narrower than the way via Top, so a
  // search would never keep it; known, it is kept and centred in its window.
  struct Case {
    std::vector<int> known;
    const char* schedule;
    int narrowest;
  };
  const Case cases[] = {
      {{73}, "74", 5},
      {{20}, "52,93", 21},          // dies: searched for
      {{52, 60, 93}, "52,93", 21},  // wins, but 60 presses in flight: searched for
  };
  for (const Case& c : cases) {
    ToySimulator simulator(ToyLevel{});
    SolverConfig config;
    config.known = c.known;
    LevelSolver solver(simulator, config);
    ASSERT_TRUE(solver.Step(std::numeric_limits<int>::max()));
    const SolveReport& report = solver.report();
    ASSERT_TRUE(report.won) << c.schedule;
    EXPECT_EQ(report.schedule, c.schedule);
    EXPECT_EQ(report.narrowest, c.narrowest) << c.schedule;
  }
}

TEST(LevelSolver, NarrowWindowsGiveALowerWinRate) {
  ToySimulator wide(ToyLevel{});
  // A 2-frame window on Top, and no straight shot that would be easier.
  ToySimulator narrow(
      ToyLevel{.topLow = 30, .topHigh = 31, .directLow = 1, .directHigh = 0, .loadError = ""});
  const SolveReport a = SolveAtOnce(wide);
  const SolveReport b = SolveAtOnce(narrow);
  ASSERT_TRUE(a.won && b.won);
  EXPECT_EQ(b.narrowest, 2);
  EXPECT_LT(b.winRate, 0.6);
  EXPECT_LT(b.winRate, a.winRate);
}

TEST(LevelSolver, SlicesGiveTheSameReportAsOneGo) {
  ToySimulator whole(ToyLevel{});
  const SolveReport once = SolveAtOnce(whole);
  ToySimulator sliced(ToyLevel{});
  LevelSolver solver(sliced);
  int slices = 0;
  int64_t before = 0;
  while (!solver.Step(7)) {
    // No slice plays more than its budget.
    EXPECT_LE(solver.framesPlayed() - before, 7);
    before = solver.framesPlayed();
    ++slices;
  }
  EXPECT_GT(slices, 10);
  EXPECT_EQ(solver.report().ToJson(), once.ToJson());
}

TEST(LevelSolver, SaysHowFarTheBestTryGotWhenNoRouteWins) {
  // Top's winning spot lies beyond its end, and the straight shot is too: no route.
  ToyLevel level;
  level.topLow = level.topHigh = 200;
  level.directLow = 1;
  level.directHigh = 0;
  ToySimulator simulator(level);
  const SolveReport report = SolveAtOnce(simulator);
  EXPECT_FALSE(report.won);
  EXPECT_TRUE(report.schedule.empty());
  EXPECT_GE(report.bestHeight, 10.0f);  // it reached Top
  EXPECT_GE(report.bestJumps, 1);
  EXPECT_FALSE(report.path.empty());
  EXPECT_NE(report.Summary().find("no route found; the best try reached height"), std::string::npos)
      << report.Summary();
}

TEST(LevelSolver, ALevelThatCannotBePlayedEndsTheSearchWithItsError) {
  ToyLevel level;
  level.loadError = "LOAD: level link: objects[0]: expected an object";
  ToySimulator simulator(level);
  const SolveReport report = SolveAtOnce(simulator);
  EXPECT_FALSE(report.won);
  EXPECT_EQ(report.error, level.loadError);
  EXPECT_EQ(simulator.begun, 1);
}
}  // namespace
