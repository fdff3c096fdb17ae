/*
 * Plays one level in this process by driving a GameApp on a headless backend and noting the ball's
 * state after each tick. The constructor loads the level or records why it cannot, Advance ticks
 * it in slices, and the app is dropped as soon as the run is over. Each of these steps first
 * enters the run's own EngineLocals. PlayHeadless makes a single run, while SolveLevel lets the
 * solver start runs through a simulator.
 */
#include "app/headless_run.h"

#include <limits>

#include "app/game_app.h"
#include "app/game_status.h"
#include "gameplay/level.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/engine.h"

HeadlessRun::HeadlessRun(const LevelTarget& target, std::vector<std::pair<int, int>> hold,
                         int maxFrames, const std::filesystem::path& assetsDir)
    : mMaxFrames(maxFrames) {
  EngineLocals::Scope inside(mLocals);
  Options o;
  o.headless = true;
  o.quiet = true;
  o.level = target.level;
  o.scene = target.scene;
  o.sceneText = target.sceneText;
  o.dt = target.dt;
  o.hold = std::move(hold);
  o.frames = maxFrames;
  mApp = std::make_unique<GameApp>(o, assetsDir);
  // The lambda holds its own copy of the options, since the backend outlives this constructor's
  // local.
  auto backend =
      std::make_unique<HeadlessBackend>(o.dt, [o](int frame) { return o.HoldAt(frame); });
  if (mApp->Start(std::move(backend)) != 0) {
    // The messages are copied now because the log goes with the app when it is reset below. The
    // fallback text ends in a newline too, so pop_back has a character to remove.
    for (const std::string& line : mApp->engine().log().Errors()) mError += line + "\n";
    if (mError.empty()) mError = "the level could not be loaded\n";
    mError.pop_back();
    mDone = true;
  } else if (!Level::Active()) {
    mError = (o.scene.empty() ? std::string("the level") : o.scene) +
             " is not a level: no object has a Level component";
    mDone = true;
  }
  if (mDone) mApp.reset();
  mRecord.frames.reserve(static_cast<size_t>(maxFrames));
}

HeadlessRun::~HeadlessRun() {
  // The app is reset by hand while the scope is active; left to member destruction, it would go
  // after the scope had ended.
  EngineLocals::Scope inside(mLocals);
  mApp.reset();
}

bool HeadlessRun::Advance(int& budget) {
  EngineLocals::Scope inside(mLocals);
  while (!mDone && budget > 0) {
    const bool more = mApp->Tick();
    --budget;
    const BallStatus b = QueryBall();
    // Recorded before the result is looked at, so the deciding frame is part of the record. A win
    // on the last allowed frame still counts, as the result is tested before the limit.
    mRecord.frames.push_back({b.exists, b.wall, b.wallPosition, b.position.x, b.position.y});
    if (b.result != "running") {
      mRecord.outcome = b.result;
      mRecord.outcomeFrame = mRecord.last();
      mDone = true;
    } else if (!more || mRecord.last() >= mMaxFrames) {
      mDone = true;
    }
  }
  if (mDone && mApp) {
    for (const std::string& line : mApp->engine().log().Errors()) mRunErrors += line + "\n";
    mApp.reset();
  }  // one engine at a time: the next run makes its own
  return mDone;
}

RunRecord PlayHeadless(const LevelTarget& target, std::vector<std::pair<int, int>> hold,
                       int maxFrames, std::string& error, const std::filesystem::path& assetsDir) {
  HeadlessRun run(target, std::move(hold), maxFrames, assetsDir);
  int budget = std::numeric_limits<int>::max();
  run.Advance(budget);
  error = run.error();
  return run.record();
}

SolveReport SolveLevel(const LevelTarget& target, const std::filesystem::path& assetsDir) {
  HeadlessSimulator simulator(target, assetsDir);
  SolverConfig config;
  config.dt = target.dt;
  // Only the first frame of each range is passed on: a hold of 200-230 gives the solver 200.
  for (const auto& [from, to] : target.hold) config.known.push_back(from);
  LevelSolver solver(simulator, config);
  while (!solver.Step(std::numeric_limits<int>::max())) {
  }
  return solver.report();
}
