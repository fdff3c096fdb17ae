// Runs the game or one level from the command line's options, on the headless backend or in
// a window, with one frame function shared by the desktop loop and the browser's main loop.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/options.h"

class AdvertInput;
class Backend;
class Engine;

class GameApp {
 public:
  /// `assetsDir`: the folder holding build.json and the rest of the assets.
  explicit GameApp(Options options, std::filesystem::path assetsDir = INNERLINE_ASSETS_DIR);
  ~GameApp();

  /// Creates the engine and loads the first scene. Returns an exit code, 0 on success.
  int Start(std::unique_ptr<Backend> backend);
  /// One turn of the frame loop: the backend's events, then one game frame unless the
  /// application is away (a paused turn counts no frame). Returns false when the run is over
  /// (frame limit, quit, or a decided level in a headless run).
  bool Tick();
  /// Ends the run: screenshot, summary line. Returns the exit code.
  int Finish();
  /// The summary object as one line of JSON, {"frames":N,"result":...,"ball":[x,y]}: the
  /// command line's last line and the page's status().
  std::string SummaryJson() const;

  Engine& engine() { return *mEngine; }
  /// Game frames run so far (paused turns not counted).
  int frames() const { return mFrame; }

 private:
  void WriteTrace();

  Options mOptions;
  std::filesystem::path mAssetsDir;
  std::unique_ptr<AdvertInput> mAdvertInput;  // registered with mEngine's input step; outlives it
  std::unique_ptr<Engine> mEngine;
  std::unique_ptr<Backend> mBackend;
  int mFrame = 0;
  std::shared_ptr<FILE> mTrace;  // --trace: a file of ours, or stdout
};

/// Parses the command line and runs to the end. Returns the process exit code.
int RunFromCommandLine(int argc, const char* const* argv);
