// Runs the game or one level from the command line's options, on the headless backend or in
// a window, with one frame function shared by the desktop loop and the browser's main loop.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/core/math.h"

class AdvertInput;
class InputScript;
class OutputFile;
class WavWriter;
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

  Engine& engine() { return *mEngine; }
  /// The backend Start was given; runs the frame loop (Backend::Run).
  Backend& backend() { return *mBackend; }
  /// Game frames run so far (paused turns not counted).
  int frames() const { return mFrame; }
  /// Scripted input fed in every frame after the backend's events (--input).
  void SetInputScript(std::shared_ptr<InputScript> script) { mScript = std::move(script); }

 private:
  void WriteTrace();
  /// Whether a write to the trace or the events has failed; the first time, says which and why.
  bool OutputFailed();
  /// Flushes stdout (the summary line, --dump-walls); false after saying why it failed.
  static bool StdoutWritten();
  void RecordBallPath();
  /// --level or --scene: one level without the game manager.
  bool PlaysOneLevel() const { return mOptions.level || !mOptions.scene.empty(); }
  /// Whether content could not be loaded and the run cannot go on as authored: in a level run on
  /// its own any load error; in the whole game one that no one was told of (a level scene that
  /// cannot be loaded is the game manager's to give up, a template or settings file is not).
  bool ContentFailed() const;

  Options mOptions;
  std::filesystem::path mAssetsDir;
  std::unique_ptr<AdvertInput> mAdvertInput;  // registered with mEngine's input step; outlives it
  std::unique_ptr<Engine> mEngine;
  std::unique_ptr<Backend> mBackend;
  int mFrame = 0;
  std::unique_ptr<OutputFile> mTrace;    // --trace: a file of ours, or stdout
  std::shared_ptr<OutputFile> mEvents;   // --events: shared with the analytics sink
  WavWriter* mAudioOut = nullptr;        // --audio-out: owned by the engine's audio device
  std::shared_ptr<InputScript> mScript;  // shared with the backend, which holds Space by it
  /// --edit: once the main menu shows, opens the editor (on the file given); true once done.
  bool OpenEditorIfDue();
  bool mEditorOpened = false;
  bool mInputFailed = false;  // a scripted tap named no shown UI object: exit 2
  bool mLoadFailed = false;   // content failed to load during the run: exit 1
  bool mWriteFailed = false;  // a write to the trace or the events failed: exit 1
  // --overview with --hold: where the ball was at the end of each frame until the run was
  // decided, world units.
  std::vector<Vector2> mBallPath;
  bool mPathDecided = false;
};

/// Parses the command line and runs to the end. Returns the process exit code.
int RunFromCommandLine(int argc, const char* const* argv);
/// Plays the whole game or one level (--level, --scene, or a level link already decoded into
/// `o`) to the end. Returns the process exit code.
int RunLevelOrGame(const Options& o, const std::filesystem::path& assetsDir);
