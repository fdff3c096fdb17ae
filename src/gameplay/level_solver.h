// The solver: finds the easiest winning schedule of a level by replaying it from its start
// for every candidate take-off, then measures how forgiving each jump of that route is.
//
// Each take-off is a one-frame press. From the frame the ball lands on a wall (or starts),
// every frame on that wall is a candidate; consecutive candidates that land on the same next
// wall (or win) form an interval, and the search goes on from the middle of each, widest
// first. The route kept maximises its narrowest interval (then has the fewest jumps). A jump's
// window is the run of consecutive take-off frames around it that still win when every later
// jump is made at the same frame as before or at the same spot of its wall; each jump is moved
// to the middle of its window before the next is measured.
//
// The solver is resumable: Step(budget) plays at most `budget` simulation frames and returns,
// so a screen can prove a level a slice per display frame. It plays the level through a
// LevelSimulator, which runs the real game (app/ gives one that runs it headless).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/coroutine.h"
#include "platform/core/math.h"

/// The ball at the end of one frame.
struct RunFrame {
  bool exists = false;
  std::string wall;  // the name of the wall it runs on; empty while flying
  float wallPosition = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
};

/// A run of the level from its start up to its outcome or its frame limit.
struct RunRecord {
  std::vector<RunFrame> frames;     // frames[k] is frame k + 1
  std::string outcome = "running";  // "win", "dead" or "running"
  int outcomeFrame = 0;             // the frame that decided it; 0 while running

  /// The ball at `frame` (from 1); no ball (and no wall) outside the record.
  const RunFrame& at(int frame) const;
  const std::string& wall(int frame) const { return at(frame).wall; }
  int last() const { return static_cast<int>(frames.size()); }
};

/// One run being played, a slice of frames at a time.
class LevelRunInProgress {
 public:
  virtual ~LevelRunInProgress() = default;
  /// Plays up to `budget` frames, subtracting those it played; true once the run is over.
  virtual bool Advance(int& budget) = 0;
  virtual const RunRecord& record() const = 0;
  /// Why the level could not be played (the loader's messages); empty when it runs.
  virtual const std::string& error() const = 0;
};

/// Plays the level being solved from its start.
class LevelSimulator {
 public:
  virtual ~LevelSimulator() = default;
  /// A run with Space held in `hold` (inclusive frame ranges from 1) for at most `maxFrames`.
  virtual std::unique_ptr<LevelRunInProgress> Begin(const std::vector<std::pair<int, int>>& hold,
                                                    int maxFrames) = 0;
};

struct SolverConfig {
  /// Seconds of one display frame; the schedule counts these frames.
  float dt = 1.0f / 60.0f;
  /// Every Nth take-off frame is searched; 0 takes one per 1/60 s.
  int stride = 0;
  /// Node expansions the search may spend on improving a route once it has one, and in all.
  int extraExpansions = 30;
  int maxExpansions = 60;
  /// Timing error of a player's press (a normal spread, seconds) for the win-rate estimate.
  float humanTimingSd = 0.025f;
  /// Take-off frames of a route found before: measured instead of searched when every press
  /// is a take-off and the run wins; searched as usual otherwise.
  std::vector<int> known;
};

/// One jump of the route: its take-off frame, the wall it leaves and its window in frames.
struct SolvedJump {
  int frame = 0;
  std::string wall;
  int window = 0;
};

struct SolveReport {
  bool won = false;
  std::string schedule;  // --hold ranges of the centred route, "96,171,238"
  std::vector<SolvedJump> route;
  int narrowest = 0;     // the narrowest window, frames
  double winRate = 0.0;  // estimated wins per attempt of a player with the configured timing
  int runs = 0;          // simulations played (replays served from memory not counted)
  std::string note;      // why no route came out ("the found route does not replay", ...)
  std::string error;     // the level could not be played (the loader's messages)
  /// Where the ball went on the winning route, per frame; on a failure, on the try that got
  /// highest. For drawing over the level.
  std::vector<Vector2> path;
  /// How far the best try got: the highest the ball came, world units, and the jumps it made.
  float bestHeight = 0.0f;
  int bestJumps = 0;

  /// One line for a person: "winnable: 5 jumps, narrowest window 12 frames, about 93% of
  /// attempts win" or "no route found; the best try reached height 14.2 after 3 jumps".
  std::string Summary() const;
  /// The report as one JSON object, as tools/solve_level.py --json prints it: won, schedule,
  /// jumps, route [{frame, wall, window}], narrowest, winRate, runs (and note, error,
  /// bestHeight, bestJumps when not won).
  std::string ToJson() const;
};

/// A coroutine of the solver that returns T; awaiting it runs it (internal).
template <class T>
class SolverTask;

class LevelSolver {
 public:
  LevelSolver(LevelSimulator& simulator, SolverConfig config = {});
  ~LevelSolver();
  LevelSolver(const LevelSolver&) = delete;
  LevelSolver& operator=(const LevelSolver&) = delete;

  /// Plays at most `budget` simulation frames of the search; true once the report is ready.
  bool Step(int budget);
  bool done() const { return mDone; }
  /// Simulation frames played so far, for a progress display.
  int64_t framesPlayed() const { return mFramesPlayed; }
  /// The report; complete once done().
  const SolveReport& report() const { return mReport; }

  // The awaitable of one run (internal to the solver's coroutines).
  struct RunAwaiter {
    LevelSolver& solver;
    std::vector<int> presses;
    int frames;
    std::shared_ptr<const RunRecord> result;
    bool await_ready();
    void await_suspend(coro::coroutine_handle<> h);
    std::shared_ptr<const RunRecord> await_resume();
  };

 private:
  // What a take-off leads to: a win, or a landing on `wall` at `frame` and `position`
  // (`y` high).
  struct Candidate {
    bool win = false;
    std::string wall;
    int frame = 0;
    float position = 0.0f;
    float y = 0.0f;
  };
  // The best way on from a landing: its narrowest interval and the take-offs as offsets from
  // the landing frame.
  struct Found {
    double score = 0.0;
    std::vector<int> jumps;
  };
  // Where a jump of a route leaves: its wall and the wall position.
  struct Spot {
    std::string wall;
    float position = 0.0f;
  };
  using Key = std::pair<std::string, int64_t>;  // a wall and a position in thousandths

  int FramesFor(double seconds) const;
  RunAwaiter Run(std::vector<int> presses, int frames);
  SolverTask<bool> Wins(std::vector<int> presses);
  SolverTask<std::optional<Candidate>> Classify(std::vector<int> presses, int f);
  SolverTask<std::optional<Found>> Search(std::vector<int> presses, int land, std::string wall,
                                          float position, std::vector<std::string> path);
  SolverTask<std::vector<Spot>> Spots(std::vector<int> presses);
  SolverTask<std::optional<std::vector<int>>> SameSpotSchedule(std::vector<int> presses, int i,
                                                               const std::vector<Spot>& spots);
  SolverTask<bool> SameSpotWins(const std::vector<int>& presses, int i, int f,
                                const std::vector<Spot>& spots);
  SolverTask<bool> WinsWith(const std::vector<int>& presses, int i, int f,
                            const std::vector<Spot>& spots);
  SolverTask<bool> Measure(std::vector<int>& presses, std::vector<SolvedJump>& route);
  SolverTask<bool> Main();
  void NoteTry(const RunRecord& run, int presses);
  /// Step's work, with this solver's slot for the next coroutine in place.
  bool Drive(int budget);
  bool Failed() const { return !mReport.error.empty(); }

  LevelSimulator& mSimulator;
  SolverConfig mConfig;
  int mStride = 1;
  SolveReport mReport;
  bool mDone = false;
  int64_t mFramesPlayed = 0;
  int mExpansions = 0;
  std::optional<int> mBudget;  // expansions left once a route is known
  std::map<Key, std::optional<Found>> mMemo;
  std::map<std::vector<int>, std::shared_ptr<const RunRecord>> mRuns;  // longest run per presses
  std::vector<Vector2> mBestPath;

  // The coroutine machinery: the main task, the coroutine waiting for a run, and that run.
  std::unique_ptr<SolverTask<bool>> mMain;
  coro::coroutine_handle<> mWaiting;  // the coroutine that waits for the run
  coro::coroutine_handle<> mReady;    // the coroutine to resume next
  std::vector<int> mRequestPresses;
  int mRequestFrames = 0;
  std::unique_ptr<LevelRunInProgress> mRun;
  std::shared_ptr<const RunRecord> mResult;
};
