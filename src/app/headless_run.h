// One level played headless inside this process, frame by frame: what the --trace of a
// `--headless --scene F --hold RANGES` run would show, without starting a program. The level
// link's proof and the solver replay levels this way.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "gameplay/level_solver.h"
#include "platform/core/engine_locals.h"

class GameApp;

/// Which level a run plays and at which frame time: --level, --scene (a file, or a text held
/// in memory under that name) and --dt of `Options`; the rest of it is ignored.
using LevelTarget = Options;

/// A level being played: created with the presses, advanced in slices of frames. The run's
/// engine keeps its statics in its own EngineLocals, so it can run while another engine (the
/// game the player sees) is alive: each call enters them and leaves them again.
class HeadlessRun : public LevelRunInProgress {
 public:
  /// Loads the level; `error` is set (the loader's messages) when it cannot be played.
  /// A scene without a Level component is refused too ("F is not a level: ...").
  HeadlessRun(const LevelTarget& target, std::vector<std::pair<int, int>> hold, int maxFrames,
              const std::filesystem::path& assetsDir = INNERLINE_ASSETS_DIR);
  ~HeadlessRun() override;
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  /// Runs up to `budget` frames; true once the run is over (decided, at its limit, or failed).
  /// Subtracts the frames it ran from `budget`.
  bool Advance(int& budget) override;
  bool done() const { return mDone; }
  const std::string& error() const override { return mError; }
  /// Errors the level logged while it ran (no goal, no start wall, ...), one per line.
  const std::string& runErrors() const { return mRunErrors; }
  const RunRecord& record() const override { return mRecord; }

 private:
  EngineLocals mLocals;  // declared before the app: the app goes first, inside them
  std::unique_ptr<GameApp> mApp;
  RunRecord mRecord;
  int mMaxFrames;
  bool mDone = false;
  std::string mError;
  std::string mRunErrors;
};

/// Plays the whole run at once.
RunRecord PlayHeadless(const LevelTarget& target, std::vector<std::pair<int, int>> hold,
                       int maxFrames, std::string& error,
                       const std::filesystem::path& assetsDir = INNERLINE_ASSETS_DIR);

/// Plays the level of `target` headless for the solver, one run after another.
class HeadlessSimulator : public LevelSimulator {
 public:
  HeadlessSimulator(LevelTarget target, std::filesystem::path assetsDir)
      : mTarget(std::move(target)), mAssetsDir(std::move(assetsDir)) {}
  std::unique_ptr<LevelRunInProgress> Begin(const std::vector<std::pair<int, int>>& hold,
                                            int maxFrames) override {
    return std::make_unique<HeadlessRun>(mTarget, hold, maxFrames, mAssetsDir);
  }

 private:
  LevelTarget mTarget;
  std::filesystem::path mAssetsDir;
};

/// Solves the level of `target` at its --dt, all at once.
SolveReport SolveLevel(const LevelTarget& target,
                       const std::filesystem::path& assetsDir = INNERLINE_ASSETS_DIR);
