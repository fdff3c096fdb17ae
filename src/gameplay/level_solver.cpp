#include "gameplay/level_solver.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>

namespace {
// Seconds a candidate run goes on after its take-off: a flight across the level, bounces
// included. Seconds a run goes on after a landing: the longest run along a wall (a loop stops
// here).
constexpr double kFlightSeconds = 4.0;
constexpr double kWallSeconds = 6.0;
// A window is measured up to this many seconds of take-off frames either side of its jump; a
// wider one is reported at that size, which is forgiving beyond what the curve needs.
constexpr double kWindowSideSeconds = 0.4;
// Runs kept for replay from memory; past this the memory starts again.
constexpr size_t kMaxRememberedRuns = 4000;

bool Increasing(const std::vector<int>& v) {
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i - 1] >= v[i]) return false;
  return true;
}

std::vector<int> Replaced(std::vector<int> v, size_t i, int f) {
  v[i] = f;
  return v;
}

std::string Ranges(const std::vector<int>& presses) {
  std::string out;
  for (int p : presses) out += (out.empty() ? "" : ",") + std::to_string(p);
  return out;
}

// The first frame after `frame` with the ball on a wall: (frame, wall, position).
struct Landing {
  int frame;
  std::string wall;
  float position;
};
std::optional<Landing> LandingAfter(const RunRecord& r, int frame) {
  for (int g = frame + 1; g <= r.last(); ++g)
    if (!r.wall(g).empty()) return Landing{g, r.wall(g), r.at(g).wallPosition};
  return std::nullopt;
}
}  // namespace

// ---- The coroutine type ----------------------------------------------------------------------

// The coroutines never resume one another directly (WebAssembly without tail calls cannot
// transfer between them in constant stack): a coroutine that awaits a task, or a task that
// returns, leaves the next coroutine to run in the driving solver's slot, and Step resumes it.
namespace {
thread_local coro::coroutine_handle<>* tReady = nullptr;  // the slot of the solver in Step
}  // namespace

template <class T>
class SolverTask {
 public:
  struct promise_type {
    std::optional<T> value;
    coro::coroutine_handle<> continuation;  // the awaiting coroutine; none for the main task
    SolverTask get_return_object() {
      return SolverTask(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      void await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
        *tReady = h.promise().continuation;
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    template <class U>
    void return_value(U&& v) {
      value.emplace(std::forward<U>(v));
    }
    void unhandled_exception() { std::terminate(); }
  };

  explicit SolverTask(coro::coroutine_handle<promise_type> h) : mHandle(h) {}
  SolverTask(SolverTask&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
  SolverTask(const SolverTask&) = delete;
  SolverTask& operator=(const SolverTask&) = delete;
  ~SolverTask() {
    if (mHandle) mHandle.destroy();
  }

  // Awaiting a task starts it and resumes the awaiting coroutine when it returns.
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<> parent) noexcept {
    mHandle.promise().continuation = parent;
    *tReady = mHandle;
  }
  T await_resume() { return std::move(*mHandle.promise().value); }

  coro::coroutine_handle<promise_type> handle() const { return mHandle; }

 private:
  coro::coroutine_handle<promise_type> mHandle;
};

// ---- Records and reports ---------------------------------------------------------------------

const RunFrame& RunRecord::at(int frame) const {
  static const RunFrame kNone;
  return frame >= 1 && frame <= last() ? frames[static_cast<size_t>(frame - 1)] : kNone;
}

std::string SolveReport::Summary() const {
  char text[200];
  if (!error.empty()) return "the level cannot be played: " + error;
  if (won) {
    std::snprintf(text, sizeof text,
                  "winnable: %zu jump%s, narrowest window %d frame%s, about %.0f%% of attempts win",
                  route.size(), route.size() == 1 ? "" : "s", narrowest, narrowest == 1 ? "" : "s",
                  winRate * 100.0);
    return text;
  }
  std::snprintf(text, sizeof text,
                "no route found; the best try reached height %.1f after %d jump%s", bestHeight,
                bestJumps, bestJumps == 1 ? "" : "s");
  return note.empty() ? text : std::string(text) + " (" + note + ")";
}

std::string SolveReport::ToJson() const {
  nlohmann::ordered_json j;
  j["won"] = won;
  if (won || !schedule.empty()) {
    j["schedule"] = schedule;
    j["jumps"] = route.size();
    nlohmann::ordered_json r = nlohmann::ordered_json::array();
    for (const SolvedJump& jump : route)
      r.push_back({{"frame", jump.frame}, {"wall", jump.wall}, {"window", jump.window}});
    j["route"] = r;
    j["narrowest"] = narrowest;
    j["winRate"] = std::round(winRate * 1000.0) / 1000.0;
  }
  j["runs"] = runs;
  if (!won) {
    if (!note.empty()) j["note"] = note;
    if (!error.empty()) j["error"] = error;
    j["bestHeight"] = std::round(bestHeight * 100.0f) / 100.0f;
    j["bestJumps"] = bestJumps;
  }
  return j.dump();
}

// ---- Driving the coroutines -----------------------------------------------------------------

LevelSolver::LevelSolver(LevelSimulator& simulator, SolverConfig config)
    : mSimulator(simulator), mConfig(config) {
  mStride = mConfig.stride > 0
                ? mConfig.stride
                : std::max(1, static_cast<int>(std::lround(1.0 / 60.0 / mConfig.dt)));
}

LevelSolver::~LevelSolver() {
  mRun.reset();
  mMain.reset();  // destroys the suspended chain from its root
}

int LevelSolver::FramesFor(double seconds) const {
  return static_cast<int>(std::lround(seconds / static_cast<double>(mConfig.dt)));
}

bool LevelSolver::RunAwaiter::await_ready() {
  // A run of the same presses at least as long, or one decided before `frames`, answers from
  // memory: the simulation is deterministic, so the shorter run is its beginning.
  auto it = solver.mRuns.find(presses);
  if (it == solver.mRuns.end()) return false;
  const RunRecord& known = *it->second;
  if (known.last() < frames && known.outcome == "running") return false;
  if (known.last() <= frames) {
    result = it->second;
  } else {
    auto cut = std::make_shared<RunRecord>();
    cut->frames.assign(known.frames.begin(), known.frames.begin() + frames);
    if (known.outcome != "running" && known.outcomeFrame <= frames) {
      cut->outcome = known.outcome;
      cut->outcomeFrame = known.outcomeFrame;
    }
    result = std::move(cut);
  }
  return true;
}

void LevelSolver::RunAwaiter::await_suspend(coro::coroutine_handle<> h) {
  solver.mWaiting = h;
  solver.mRequestPresses = presses;
  solver.mRequestFrames = frames;
}

std::shared_ptr<const RunRecord> LevelSolver::RunAwaiter::await_resume() {
  return result ? result : solver.mResult;
}

LevelSolver::RunAwaiter LevelSolver::Run(std::vector<int> presses, int frames) {
  return RunAwaiter{*this, std::move(presses), frames, nullptr};
}

bool LevelSolver::Step(int budget) {
  if (mDone) return true;
  if (!mMain) {
    mMain = std::make_unique<SolverTask<bool>>(Main());
    mWaiting = mMain->handle();
  }
  coro::coroutine_handle<>* const outer = std::exchange(tReady, &mReady);
  const bool done = Drive(budget);
  tReady = outer;
  return done;
}

bool LevelSolver::Drive(int budget) {
  while (!mDone) {
    if (mRun) {
      const int before = budget;
      const bool over = mRun->Advance(budget);
      mFramesPlayed += before - budget;
      if (!over) return false;  // the slice is spent
      if (!mRun->error().empty() && mReport.error.empty()) mReport.error = mRun->error();
      auto record = std::make_shared<const RunRecord>(mRun->record());
      mRun.reset();
      ++mReport.runs;
      NoteTry(*record, static_cast<int>(mRequestPresses.size()));
      if (mRuns.size() >= kMaxRememberedRuns) mRuns.clear();
      auto& kept = mRuns[mRequestPresses];
      if (!kept || kept->last() < record->last()) kept = record;
      mResult = std::move(record);
    }
    if (!mWaiting) break;
    // Run the coroutines until the chain waits for a run or the main task is over.
    mReady = std::exchange(mWaiting, {});
    while (mReady) std::exchange(mReady, {}).resume();
    if (mMain->handle().done()) {
      mDone = true;
      break;
    }
    // The chain waits for a run: start it, then play it within the budget.
    std::vector<std::pair<int, int>> hold;
    for (int p : mRequestPresses) hold.emplace_back(p, p);
    mRun = mSimulator.Begin(hold, mRequestFrames);
    if (budget <= 0) return false;
  }
  return mDone;
}

void LevelSolver::NoteTry(const RunRecord& run, int presses) {
  float top = -std::numeric_limits<float>::infinity();
  for (const RunFrame& f : run.frames)
    if (f.exists) top = std::max(top, f.y);
  if (top > mReport.bestHeight || mBestPath.empty()) {
    if (top == -std::numeric_limits<float>::infinity()) return;
    mReport.bestHeight = top;
    mReport.bestJumps = presses;
    mBestPath.clear();
    for (const RunFrame& f : run.frames)
      if (f.exists) mBestPath.push_back({f.x, f.y});
  }
}

// ---- The search ---------------------------------------------------------------------------

SolverTask<bool> LevelSolver::Wins(std::vector<int> presses) {
  // A press counts only as a take-off from the wall the ball was on (not a press in flight,
  // refused, or one that lands and leaves in the same frame).
  const int last = presses.empty() ? 0 : presses.back();
  auto r = co_await Run(presses, last + FramesFor(kFlightSeconds + 2 * kWallSeconds));
  if (Failed() || r->outcome != "win") co_return false;
  for (int h : presses)
    if (r->wall(h - 1).empty() || !r->wall(h).empty()) co_return false;
  co_return true;
}

SolverTask<std::optional<LevelSolver::Candidate>> LevelSolver::Classify(std::vector<int> presses,
                                                                        int f) {
  presses.push_back(f);
  auto r = co_await Run(presses, f + FramesFor(kFlightSeconds));
  // The press was refused (first-jump distance) or came too late.
  if (!r->wall(f).empty() && r->outcome != "win") co_return std::nullopt;
  const std::optional<Landing> landing = LandingAfter(*r, f);
  if (r->outcome == "win" && (!landing || r->outcomeFrame <= landing->frame))
    co_return Candidate{true, "", 0, 0.0f, 0.0f};
  if (!landing || (r->outcome == "dead" && r->outcomeFrame <= landing->frame))
    co_return std::nullopt;
  co_return Candidate{false, landing->wall, landing->frame, landing->position,
                      r->at(landing->frame).y};
}

SolverTask<std::optional<LevelSolver::Found>> LevelSolver::Search(std::vector<int> presses,
                                                                  int land, std::string wall,
                                                                  float position,
                                                                  std::vector<std::string> path) {
  const Key key{wall, std::llround(static_cast<double>(position) * 1000.0)};
  if (auto it = mMemo.find(key); it != mMemo.end()) co_return it->second;
  mMemo[key] = std::nullopt;  // a cycle through the same state does not win
  if ((mBudget && *mBudget <= 0) || mExpansions >= mConfig.maxExpansions) {
    mMemo.erase(key);
    co_return std::nullopt;
  }
  if (mBudget) --*mBudget;
  ++mExpansions;
  auto base = co_await Run(presses, land + FramesFor(kWallSeconds));
  if (Failed()) co_return std::nullopt;

  // The frames of one uninterrupted run on `wall` from the landing (a take-off needs a frame
  // on the wall before it), round a loop once: after a whole lap every take-off repeats.
  std::vector<int> frames;
  {
    const float start = base->at(land).wallPosition;
    float prev = start;
    bool wrapped = false;
    for (int g = land + 1;
         base->wall(g) == wall && !(base->outcome != "running" && g >= base->outcomeFrame); ++g) {
      const float pos = base->at(g).wallPosition;
      wrapped = wrapped || pos < prev;
      if (wrapped && pos >= start) break;
      prev = pos;
      frames.push_back(g);
    }
  }
  if (base->outcome == "win" && (frames.empty() || base->outcomeFrame <= frames.back() + 1)) {
    mMemo[key] = Found{std::numeric_limits<double>::infinity(), {}};
    co_return mMemo[key];
  }
  // While the ball waits out its start delay it does not move, and a press is refused.
  std::vector<int> moving;
  for (int f : frames)
    if (base->at(f).wallPosition != base->at(f - 1).wallPosition) moving.push_back(f);

  // Consecutive candidates that lead to the same place form an interval.
  struct Interval {
    std::optional<std::string> leadsTo;  // "win" is not a wall's name here: see `win` below
    bool win = false;
    std::vector<std::pair<int, Candidate>> members;
  };
  std::vector<Interval> intervals;
  for (size_t m = 0; m < moving.size(); m += static_cast<size_t>(mStride)) {
    const int f = moving[m];
    std::optional<Candidate> c = co_await Classify(presses, f);
    if (Failed()) co_return std::nullopt;
    std::optional<std::string> k;
    if (c) k = c->win ? std::string() : c->wall;
    if (!intervals.empty() && intervals.back().leadsTo == k &&
        (c ? c->win : false) == intervals.back().win &&
        f - intervals.back().members.back().first == mStride) {
      if (c)
        intervals.back().members.emplace_back(f, *c);
      else
        intervals.back().members.emplace_back(f, Candidate{});
    } else {
      intervals.push_back({k, c && c->win, {{f, c.value_or(Candidate{})}}});
    }
  }
  // A route never comes back to a wall it has left (two loops would trade the ball for ever,
  // each lap a new state).
  path.push_back(wall);
  std::erase_if(intervals, [&](const Interval& iv) {
    return !iv.leadsTo ||
           (!iv.win && std::find(path.begin(), path.end(), *iv.leadsTo) != path.end());
  });
  // The widest first (the easiest way on), a win or the highest landing among equals; an
  // interval no wider than the best route so far cannot improve it.
  std::stable_sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) {
    const Candidate& ca = a.members[a.members.size() / 2].second;
    const Candidate& cb = b.members[b.members.size() / 2].second;
    const auto order = [](const Interval& iv, const Candidate& c) {
      return std::make_tuple(-static_cast<int>(iv.members.size()), !c.win, c.win ? 0.0f : -c.y);
    };
    return order(a, ca) < order(b, cb);
  });
  std::optional<Found> best;
  for (const Interval& iv : intervals) {
    const int width = static_cast<int>(iv.members.size()) * mStride;
    if (best && width <= best->score) continue;
    const size_t n = iv.members.size();
    std::vector<size_t> picks;
    for (size_t p : {n / 2, n / 4, (3 * n) / 4, size_t{0}, n - 1})
      if (std::find(picks.begin(), picks.end(), p) == picks.end()) picks.push_back(p);
    for (size_t pick : picks) {
      const auto& [f, c] = iv.members[pick];
      Found found;
      if (c.win) {
        found = Found{static_cast<double>(width), {f - land}};
      } else {
        std::vector<int> next = presses;
        next.push_back(f);
        std::optional<Found> child = co_await Search(next, c.frame, c.wall, c.position, path);
        if (Failed()) co_return std::nullopt;
        if (!child) continue;
        found.score = std::min(static_cast<double>(width), child->score);
        found.jumps.push_back(f - land);
        for (int o : child->jumps) found.jumps.push_back(f - land + (c.frame - f) + o);
      }
      if (!best || found.score > best->score ||
          (found.score == best->score && found.jumps.size() < best->jumps.size()))
        best = found;
      if (!mBudget) mBudget = mConfig.extraExpansions;
      break;
    }
  }
  mMemo[key] = best;
  co_return best;
}

// ---- Measuring the windows --------------------------------------------------------------------

SolverTask<std::vector<LevelSolver::Spot>> LevelSolver::Spots(std::vector<int> presses) {
  auto r = co_await Run(presses, presses.back() + 2);
  std::vector<Spot> spots;
  for (int f : presses) {
    const std::string& wall = r->wall(f - 1);
    spots.push_back({wall, wall.empty() ? 0.0f : r->at(f - 1).wallPosition});
  }
  co_return spots;
}

namespace {
// The frame of a take-off from `wall` at wall position `pos` after `landing`: the first frame
// whose move passes that position (on a loop, after riding round if the landing was past it),
// or the first frame after the landing when a wall that is not a loop was met past it.
std::optional<int> TakeAtSpot(const RunRecord& r, const Landing& landing, const std::string& wall,
                              float pos) {
  int g = landing.frame;
  float prev = landing.position;
  while (r.wall(g + 1) == wall) {
    const float cur = r.at(g + 1).wallPosition;
    if ((prev < pos && pos <= cur) || (cur < prev && (pos <= cur || pos > prev)))
      return g + 2;  // frame g + 1 is the first at the spot; the take-off follows it
    prev = cur;
    ++g;
  }
  if (landing.position >= pos && r.wall(landing.frame + 1) == wall) return landing.frame + 1;
  return std::nullopt;
}
}  // namespace

SolverTask<std::optional<std::vector<int>>> LevelSolver::SameSpotSchedule(
    std::vector<int> presses, int i, const std::vector<Spot>& spots) {
  // `presses` up to jump i, then every later jump at the same spot of its wall as on the route.
  std::vector<int> schedule(presses.begin(), presses.begin() + i + 1);
  for (size_t j = static_cast<size_t>(i) + 1; j < presses.size(); ++j) {
    const Spot& spot = spots[j];
    auto r = co_await Run(schedule, schedule.back() + FramesFor(kFlightSeconds + kWallSeconds));
    const std::optional<Landing> landing = LandingAfter(*r, schedule.back());
    if (!landing || landing->wall != spot.wall ||
        (r->outcome != "running" && r->outcomeFrame <= landing->frame))
      co_return std::nullopt;
    const std::optional<int> take = TakeAtSpot(*r, *landing, spot.wall, spot.position);
    if (!take) co_return std::nullopt;
    schedule.push_back(*take);
  }
  co_return schedule;
}

SolverTask<bool> LevelSolver::SameSpotWins(const std::vector<int>& presses, int i, int f,
                                           const std::vector<Spot>& spots) {
  // Taking off at frame f for jump i still wins when every later jump leaves its wall at the
  // same spot as on the route, the next one within a frame of it (on a loop a frame turns the
  // jump by a few degrees; a player corrects that).
  const std::vector<int> trial = Replaced(presses, static_cast<size_t>(i), f);
  std::optional<std::vector<int>> schedule = co_await SameSpotSchedule(trial, i, spots);
  if (!schedule) co_return false;
  const bool wins = co_await Wins(*schedule);
  if (wins) co_return true;
  for (int shift : {-1, 1}) {
    if (static_cast<size_t>(i) + 1 < schedule->size()) {
      std::vector<int> moved(schedule->begin(), schedule->begin() + i + 1);
      moved.push_back((*schedule)[static_cast<size_t>(i) + 1] + shift);
      moved.insert(moved.end(),
                   presses.begin() + std::min<size_t>(presses.size(), static_cast<size_t>(i) + 2),
                   presses.end());
      std::optional<std::vector<int>> retimed = co_await SameSpotSchedule(moved, i + 1, spots);
      if (!retimed) continue;
      const bool retimedWins = co_await Wins(*retimed);
      if (retimedWins) co_return true;
    }
  }
  co_return false;
}

SolverTask<bool> LevelSolver::WinsWith(const std::vector<int>& presses, int i, int f,
                                       const std::vector<Spot>& spots) {
  const std::vector<int> trial = Replaced(presses, static_cast<size_t>(i), f);
  if (Increasing(trial)) {
    const bool wins = co_await Wins(trial);
    if (wins) co_return true;
  }
  const bool sameSpot = co_await SameSpotWins(presses, i, f, spots);
  co_return sameSpot;
}

SolverTask<bool> LevelSolver::Measure(std::vector<int>& presses, std::vector<SolvedJump>& route) {
  // Two passes: the second measures again with every later jump already centred.
  for (int pass = 0; pass < 2; ++pass) {
    route.clear();
    for (size_t i = 0; i < presses.size(); ++i) {
      const std::vector<Spot> spots = co_await Spots(presses);
      const int at = presses[i];
      int lo = at, hi = at;
      const int side = FramesFor(kWindowSideSeconds);
      const int ii = static_cast<int>(i);
      // (Each co_await is a statement of its own: GCC mishandles one inside a condition.)
      while (lo > at - side && (i == 0 || lo - 1 > presses[i - 1])) {
        const bool wider = co_await WinsWith(presses, ii, lo - 1, spots);
        if (!wider) break;
        --lo;
      }
      while (hi < at + side) {
        const bool wider = co_await WinsWith(presses, ii, hi + 1, spots);
        if (!wider) break;
        ++hi;
      }
      if (Failed()) co_return false;
      const int centre = (lo + hi) / 2;
      if (centre != at) {
        const std::vector<int> moved = Replaced(presses, i, centre);
        bool movedWins = false;
        if (Increasing(moved)) movedWins = co_await Wins(moved);
        if (movedWins) {
          presses = moved;
        } else {
          std::optional<std::vector<int>> retimed = co_await SameSpotSchedule(moved, ii, spots);
          bool retimedWins = false;
          if (retimed) retimedWins = co_await Wins(*retimed);
          if (retimedWins) presses = *retimed;
        }
      }
      route.push_back({presses[i], spots[i].wall, hi - lo + 1});
    }
  }
  for (size_t i = 0; i < route.size(); ++i) route[i].frame = presses[i];
  co_return true;
}

SolverTask<bool> LevelSolver::Main() {
  const std::vector<int> none;
  auto start = co_await Run(none, 2);
  if (Failed()) co_return false;
  const std::string wall = start->wall(1);
  if (wall.empty()) {
    mReport.note = "the ball does not start on a wall";
    co_return false;
  }
  std::vector<int> presses;
  // A route known from before is measured as it is when it still wins: searching again could
  // pick another route of the same narrowest interval.
  const bool knownWins = !mConfig.known.empty() && co_await Wins(mConfig.known);
  if (Failed()) co_return false;
  if (knownWins) {
    presses = mConfig.known;
  } else {
    const std::vector<std::string> noPath;
    std::optional<Found> found = co_await Search(none, 1, wall, start->at(1).wallPosition, noPath);
    if (Failed()) co_return false;
    if (!found) {
      mReport.path = mBestPath;
      co_return false;
    }
    for (int o : found->jumps) presses.push_back(1 + o);
  }
  const bool replays = knownWins || co_await Wins(presses);
  if (!replays) {
    mReport.note = "the found route does not replay";
    mReport.path = mBestPath;
    co_return false;
  }
  std::vector<SolvedJump> route;
  co_await Measure(presses, route);
  if (Failed()) co_return false;
  mReport.won = co_await Wins(presses);
  mReport.schedule = Ranges(presses);
  mReport.route = route;
  mReport.narrowest = 0;
  double rate = 1.0;
  for (const SolvedJump& j : route) {
    mReport.narrowest = mReport.narrowest == 0 ? j.window : std::min(mReport.narrowest, j.window);
    // A press lands within the window when its timing error is under half the window.
    const double half = 0.5 * j.window * static_cast<double>(mConfig.dt);
    rate *= std::erf(half / (static_cast<double>(mConfig.humanTimingSd) * std::sqrt(2.0)));
  }
  mReport.winRate = rate;
  // The path of the winning route, for drawing.
  auto run = co_await Run(presses, presses.back() + FramesFor(kFlightSeconds + 2 * kWallSeconds));
  mReport.path.clear();
  for (const RunFrame& f : run->frames)
    if (f.exists) mReport.path.push_back({f.x, f.y});
  co_return true;
}
