#include "app/game_app.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/assets_location.h"
#include "app/data_folder.h"
#include "app/game_status.h"
#include "app/game_types.h"
#include "app/headless_run.h"
#include "app/input_script.h"
#include "app/output_file.h"
#include "app/overview.h"
#include "app/shared_level.h"
#include "app/version.h"
#include "flow/game_manager.h"
#include "flow/game_manager_ports.h"
#include "flow/level_simulators.h"
#include "gameplay/level.h"
#include "gameplay/level_document.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/front_doors.h"
#include "screens/screen_list.h"
#include "session/level_numbering.h"
#include "session/settings_or_defaults.h"
#ifdef INNERLINE_HAVE_SDL
#include "platform/backends/sdl/sdl_backend.h"
#endif
#ifdef __EMSCRIPTEN__
#include "platform/backends/web/web_backend.h"
#endif
#include "platform/audio/audio.h"
#include "platform/audio/mixer_device.h"
#include "platform/backends/web/web.h"
#include "platform/core/files.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/scene/limits.h"
#include "platform/scene/loader.h"
#include "platform/services/advert_input.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "platform/system_audio.h"
#include "platform/ui/ui_input.h"
#include "walls/wall_dump.h"

namespace {
// The window's placement in the store, kept when the game closes.
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr const char* kWindowFullscreen = "WindowFullscreen";

std::optional<WindowPlacement> SavedPlacement(const Store& store) {
  for (const char* key : {kWindowX, kWindowY, kWindowWidth, kWindowHeight})
    if (!store.HasKey(key)) return std::nullopt;
  return WindowPlacement{{store.GetInt(kWindowX), store.GetInt(kWindowY),
                          store.GetInt(kWindowWidth), store.GetInt(kWindowHeight)},
                         store.GetInt(kWindowFullscreen) != 0};
}

void KeepPlacement(Store& store, const WindowPlacement& p) {
  store.SetInt(kWindowX, p.rect.x);
  store.SetInt(kWindowY, p.rect.y);
  store.SetInt(kWindowWidth, p.rect.width);
  store.SetInt(kWindowHeight, p.rect.height);
  store.SetInt(kWindowFullscreen, p.fullscreen ? 1 : 0);
}

// A headless run without --frames stops after this many simulation steps (ten minutes of game
// time) if the level is still undecided.
constexpr int kHeadlessStepCap = 60 * 60 * 10;

/// --data-dir when given; a player's own data folder for windowed play; none (memory only) for
/// headless runs, so tests and tools never touch a player's progress.
std::filesystem::path DataDir(const Options& o) {
  if (!o.dataDir.empty()) return o.dataDir;
  if (o.headless) return {};
  return PlayerDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// Analytics to the event log and to sinks: with --events, one JSON line per event to `out` (FILE
// or stdout, flushed per event so the file can be followed); in the browser also one console
// line per event. Each sink shares what it writes to, so it stays valid for as long as the
// engine keeps the service.
void InstallEventSinks(Engine& engine, std::shared_ptr<OutputFile> out) {
  EventSink console = ConsoleEventSink();
  if (!out && !console) return;
  auto analytics = std::make_unique<LocalAnalytics>(engine.services().eventLog());
  if (out) {
    analytics->AddSink([out](const std::string& line) {
      if (out->WriteLine(line)) out->Flush();
    });
  }
  if (console) analytics->AddSink(std::move(console));
  engine.services().SetAnalytics(std::move(analytics));
}

// The sound output: the system's for a window or the page, the engine's silent offline clock for
// headless runs. --audio-out writes what is played: in a window the sound card's own output as
// it plays; headless (or without a sound card) the offline mixer's, its clock advancing with the
// frame time. With no device the game plays silently after one logged line.
// `written` is left pointing at the --audio-out writer, which the device owns.
bool InstallAudio(Engine& engine, const Options& o, WavWriter*& written) {
  std::unique_ptr<WavWriter> out;
  if (!o.audioOut.empty()) {
    out = std::make_unique<WavWriter>();
    std::string error;
    if (!out->Open(o.audioOut, OfflineAudioDevice::kSampleRate, error)) {
      std::fprintf(stderr, "error: --audio-out %s: %s\n", o.audioOut.c_str(), error.c_str());
      return false;
    }
    written = out.get();
  }
  std::unique_ptr<AudioDevice> device;
  if (!o.headless && !o.dumpWalls) {
    std::string error;
    device = OpenSystemAudio(engine.log(), error);
    if (!device) engine.log().Error("AUDIO: " + error + "; the game plays silently");
  }
  if (device && out) out = device->CaptureTo(std::move(out));
  if (out) device = std::make_unique<OfflineAudioDevice>(engine.log(), std::move(out));
  if (device) engine.audio().SetDevice(std::move(device));
  return true;
}

// Plain --headless runs and --dump-walls run on the headless backend; everything else draws with
// SDL: in a window, or with --headless --screenshot through the offscreen driver with the fixed
// step and the scripted input of a headless run, so the picture is repeatable. A window takes the
// --hold script too when given one (with --dt, a window run repeats exactly). Null after reporting
// why not.
std::unique_ptr<Backend> MakeBackend(const Options& o, std::shared_ptr<const InputScript> script) {
  auto hold = [o, script](int frame) {
    return o.HoldAt(frame) || (script && script->SpaceHeld(frame));
  };
  if ((o.headless && o.screenshot.empty() && o.overview.empty()) || o.dumpWalls) {
    auto headless = std::make_unique<HeadlessBackend>(o.dt, hold);
    if (o.dtJitter) headless->SetJitter(FrameJitter(*o.dtJitter));
    return headless;
  }
#ifdef INNERLINE_HAVE_SDL
  SdlBackendConfig config;
  if (o.width > 0 && o.height > 0) {
    config.width = o.width;
    config.height = o.height;
  }
  config.fullscreen = o.fullscreen;
  // A player's window opens where it was last time, or as large as its display takes; one the
  // command line sizes or scripts (tests, screenshots) opens as asked and is not remembered.
  config.placeWindow = !o.headless && o.width <= 0 && o.hold.empty() && !script && !o.dtGiven &&
                       o.screenshot.empty() && o.overview.empty();
  // A window steps by real time unless --dt asks for a repeatable run (as the browser test does).
  if (o.dtGiven) config.fixedDt = o.dt;
  // A window given --hold plays that script instead of the player's input, like a headless run.
  if (!o.hold.empty() || script) config.scriptedHold = hold;
  if (o.headless) {
    config.offscreen = true;
    config.fixedDt = o.dt;
    config.scriptedHold = hold;
  }
  std::string error;
#ifdef __EMSCRIPTEN__
  std::unique_ptr<Backend> backend = WebBackend::Create(config, error);
#else
  std::unique_ptr<Backend> backend = SdlBackend::Create(config, error);
#endif
  if (!backend) std::fprintf(stderr, "innerline: %s\n", error.c_str());
  return backend;
#else
  std::fprintf(stderr, "innerline: built without the SDL backend; only --headless runs work\n");
  return nullptr;
#endif
}
}  // namespace

GameApp::GameApp(Options options, std::filesystem::path assetsDir)
    : mOptions(std::move(options)), mAssetsDir(std::move(assetsDir)) {}

GameApp::~GameApp() = default;

int GameApp::Start(std::unique_ptr<Backend> backend) {
  mBackend = std::move(backend);
  InstallGamePorts();
  // The editor proves levels by playing them headless in this process, a run at a time.
  InstallLevelSimulatorMaker([assets = mAssetsDir](const std::string& canonical) {
    LevelTarget target;
    target.scene = "proved level";
    target.sceneText = canonical;
    return std::unique_ptr<LevelSimulator>(std::make_unique<HeadlessSimulator>(target, assets));
  });
  EngineConfig config;
  config.assetsDir = mAssetsDir;
  config.dataDir = DataDir(mOptions);
  config.registerTypes = RegisterGameTypes;
  config.logEcho = mOptions.logLevel;
  mEngine = std::make_unique<Engine>(config);
  mEngine->log().Info("ASSETS: reading " + mAssetsDir.string());
  // The house advert stays on screen until the player taps or presses a key that presses
  // buttons (or the back key); that press is the advert's, not the ball's.
  mAdvertInput = std::make_unique<AdvertInput>(mEngine->services());
  mEngine->inputRouter().Add(*mAdvertInput, AdvertInput::kOrder);
  mEngine->SetRenderCallback([this] { mBackend->Render(mEngine->drawContext()); });
  mEngine->SetRecordsDrawnMotion(mBackend->Draws());
  mEngine->SetAfterStepCallback([this] {
    if (mTrace) WriteTrace();
    RecordBallPath();
  });
  if (mBackend->timing() == Backend::Timing::Real)
    mEngine->stepClock().SetMaxStepsPerFrame(StepClock::kMaxStepsPerRealFrame);
  mBackend->AttachApplicationPause(mEngine->applicationPause());
  mBackend->PlaceWindow(SavedPlacement(mEngine->store()));
  if (std::unique_ptr<HostSystem> host = mBackend->CreateHost(mEngine->log()))
    mEngine->services().SetHost(std::move(host));
  if (mOptions.quiet) mEngine->log().SetEcho(false, false);
  // A level from a link is held in memory under its scene name, so a retry loads it again.
  // It plays itself again after a death or a win.
  Level::SetReplayedScene(mOptions.sceneText.empty() ? std::string() : mOptions.scene);
  if (!mOptions.sceneText.empty())
    mEngine->assets().SetMemoryFile(mOptions.scene, mOptions.sceneText);
  std::string error;
  if (!mOptions.events.empty() && !(mEvents = OutputFile::Open(mOptions.events, "events", error))) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  // A quiet run (a proof or a solver's replay) reports no events: they are not the player's.
  if (!mOptions.quiet) InstallEventSinks(*mEngine, mEvents);
  if (!InstallAudio(*mEngine, mOptions, mAudioOut)) return 1;
  // The social SDK starts with the app, as on the phone: in the whole game the game manager
  // starts it; a level run on its own has none, so the app does.
  if (PlaysOneLevel()) {
    mEngine->services().social().Initialize();
    mEngine->services().social().Activate();
  }

  if (!mOptions.trace.empty() && !(mTrace = OutputFile::Open(mOptions.trace, "trace", error))) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }

  SceneManager& scenes = mEngine->scenes();
  Scene* scene = nullptr;
  if (!mOptions.scene.empty()) {
    scene = scenes.LoadSceneFileImmediate(mOptions.scene, LoadSceneMode::Single);
  } else if (!mOptions.level) {
    // The whole game: the persistent scene with the game manager, its screens and the camera,
    // which loads the levels next to it.
    scene = scenes.LoadSceneImmediate(0, LoadSceneMode::Single);
  } else {
    // Level number N (1-based) is level index N - 1, after the scenes that are not levels.
    const int number = *mOptions.level;
    const int startIdx = SettingsOrDefaults().levelSceneStartIdx();
    if (ContentFailed()) return 1;  // the settings, named in the log
    const int numLevels = scenes.sceneCountInBuildSettings() - startIdx;
    if (number > numLevels) {
      std::fprintf(stderr, "innerline: --level %d: the build has level%s 1 to %d\n", number,
                   numLevels == 1 ? "" : "s", std::max(numLevels, 0));
      return 2;
    }
    scene = scenes.LoadSceneImmediate(
        LevelNumbering::BuildIndexOfLevel(LevelNumbering::LevelIndexOfNumber(number), startIdx),
        LoadSceneMode::Single);
  }
  if (!scene || ContentFailed()) return 1;
  if (mOptions.dumpWalls) {
    DumpWalls(scene->GetRootGameObjects(), stdout);
    if (!StdoutWritten()) return 1;
  }
  return 0;
}

bool GameApp::OpenEditorIfDue() {
  GameManager* manager = GameManager::Instance();
  if (!manager || !manager->m_Editor) return true;  // no editor in this build's scenes
  if (manager->ActiveScreen() != manager->m_MainMenu) return false;  // consent first
  manager->OpenEditor();
  const std::string& given = mOptions.editFile;
  if (given.empty()) return true;
  const bool link = given.find("#level=") != std::string::npos;
  std::string message;
  if (!link && !std::filesystem::exists(given)) {
    // A new file: the level starts new, and a save creates it.
    const LevelDocument fresh(
        LevelDocument::NewLevel(std::filesystem::path(given).stem().string()));
    GameManagerPorts::Get().EditLevel(*manager->m_Editor, fresh.FileText(), given, message);
    return true;
  }
  std::string why;
  const std::optional<std::string> text =
      link ? std::optional<std::string>(given) : ReadWholeFile(given, &why, kMaxContentFileBytes);
  if (!text) {
    std::fprintf(stderr, "innerline: --edit %s: %s\n", given.c_str(), why.c_str());
    return true;
  }
  if (!GameManagerPorts::Get().EditLevel(*manager->m_Editor, *text, link ? "" : given, message))
    std::fprintf(stderr, "innerline: --edit %s: %s\n", given.c_str(), message.c_str());
  return true;
}

bool GameApp::ContentFailed() const {
  const Log& log = mEngine->log();
  // One level on its own has nothing to fall back on: any broken content ends it. The whole
  // game returns to its menu from a level that fails, so only the rest counts there.
  if (PlaysOneLevel()) return log.loadErrors() + log.contentErrors() > 0;
  return log.loadErrors() > mEngine->scenes().failedLoads();
}

bool GameApp::Tick() {
  // The input gathers from one simulation step to the next, over frames that run none.
  InputState& input = mEngine->input();
  bool keepGoing = mBackend->PollEvents(input, mFrame + 1);
  // Away from the player (hidden, minimised, in the background): no game frame, so no game
  // time passes and nothing moves or is drawn; what came in meanwhile is dropped; the frame
  // after it advances one nominal frame.
  if (mEngine->applicationPause().paused()) {
    input.BeginFrame();
    return keepGoing;
  }
  ++mFrame;
  if (mScript) {
    std::string error;
    if (!mScript->Apply(mFrame, input, mEngine->uiInput(), Screen::width(), Screen::height(),
                        error)) {
      std::fprintf(stderr, "innerline: --input %s: %s\n", mOptions.input.c_str(), error.c_str());
      mInputFailed = true;
      return false;
    }
  }
  double dt = mBackend->FrameTime();
  if (mBackend->timing() == Backend::Timing::Fixed)
    dt = SnapToStepRatio(dt, static_cast<double>(mEngine->time().step));
  mEngine->Frame(dt);
  if (mOptions.edit && !mEditorOpened) mEditorOpened = OpenEditorIfDue();
  mBackend->Present();
  if (OutputFailed()) return false;
  // A template or settings file that failed to load leaves the game without a ball or a level
  // to play: the run ends here, with the error already printed.
  if (ContentFailed()) {
    mLoadFailed = true;
    return false;
  }
  if (!keepGoing) return false;
  if (mOptions.frames) return mFrame < *mOptions.frames;
  // An overview without a run to draw needs only the first frame, in which the walls lay
  // themselves out.
  if (!mOptions.overview.empty() && mOptions.hold.empty()) return false;
  // A level on its own ends when its attempt is decided; the whole game goes on after one.
  if (mOptions.headless)
    return (!PlaysOneLevel() || QueryBall().result == "running") &&
           mEngine->time().frameCount < kHeadlessStepCap;
  return true;
}

void GameApp::WriteTrace() {
  const BallStatus b = QueryBall();
  const int step = mEngine->time().frameCount;
  if (!b.exists) {
    mTrace->WriteLine("{\"frame\":" + std::to_string(step) +
                      ",\"x\":null,\"y\":null,\"wall\":null,\"wallPosition\":null}");
    return;
  }
  nlohmann::ordered_json line = {{"frame", step}, {"x", b.position.x}, {"y", b.position.y}};
  line["wall"] = b.wall.empty() ? nlohmann::json() : nlohmann::json(b.wall);
  line["wallPosition"] = b.wall.empty() ? nlohmann::json() : nlohmann::json(b.wallPosition);
  mTrace->WriteLine(line.dump());
}

bool GameApp::OutputFailed() {
  for (OutputFile* out : {mTrace.get(), mEvents.get()}) {
    if (!out || !out->failed()) continue;
    if (!mWriteFailed) std::fprintf(stderr, "error: %s\n", out->FailureMessage().c_str());
    mWriteFailed = true;
  }
  if (mAudioOut && mAudioOut->failed() && !mWriteFailed) {
    std::fprintf(stderr, "error: cannot write the audio to %s\n", mOptions.audioOut.c_str());
    mWriteFailed = true;
  }
  return mWriteFailed;
}

bool GameApp::StdoutWritten() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "error: cannot write to the standard output: %s\n", std::strerror(errno));
  return false;
}

void GameApp::RecordBallPath() {
  if (mOptions.overview.empty() || mOptions.hold.empty()) return;
  const BallStatus b = QueryBall();
  // The path ends with the frame that decided the run (the next level may follow it).
  if (!b.exists || (!mBallPath.empty() && mPathDecided)) return;
  mBallPath.push_back(b.position);
  mPathDecided = b.result != "running";
}

int GameApp::Finish() {
  if (std::optional<WindowPlacement> placement = mBackend->CurrentPlacement()) {
    KeepPlacement(mEngine->store(), *placement);
    mEngine->store().Save();
  }
  if (mInputFailed) return 2;
  if (mLoadFailed) return 1;
  // The trace's last lines are still buffered; the run is only done once they are written.
  if (mTrace) mTrace->Flush();
  if (mAudioOut) mAudioOut->Flush();
  if (OutputFailed()) return 1;
  int code = 0;
  if (!mOptions.screenshot.empty() && !mBackend->Screenshot(mOptions.screenshot)) code = 1;
  if (!mOptions.overview.empty() &&
      !WriteOverview(*mEngine, *mBackend, mBallPath, mOptions.overview))
    code = 1;
  std::printf("%s\n", SummaryLine(mFrame).c_str());
  return StdoutWritten() ? code : 1;
}

int RunFromCommandLine(int argc, const char* const* argv) {
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    if (error == "help") {
      std::printf("%s", kUsage);
      return 0;
    }
    std::fprintf(stderr, "innerline: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  const Options& o = *options;
  if (o.version) {
    std::printf("%s\n", VersionLine().c_str());
    return 0;
  }
  std::optional<std::filesystem::path> assets = FindAssetsDir(ProgramAssetsSearch(), error);
  if (!assets) {
    std::fprintf(stderr, "innerline: %s\n", error.c_str());
    return 1;
  }
  if (!o.share.empty()) return ShareLevelFile(o, *assets);
  Options opened = o;
  if (!o.open.empty()) {
    if (std::optional<int> code = OpenLevelLink(opened, *assets)) return *code;
  }
  if (o.solve) {
    const SolveReport report = SolveLevel(opened, *assets);
    std::printf("%s\n", report.ToJson().c_str());
    if (!report.error.empty()) std::fprintf(stderr, "innerline: %s\n", report.error.c_str());
    if (!report.won) std::fprintf(stderr, "innerline: %s\n", report.Summary().c_str());
    if (std::fflush(stdout) != 0) return 1;
    return report.won ? 0 : 1;
  }
  return RunLevelOrGame(opened, *assets);
}

int RunLevelOrGame(const Options& o, const std::filesystem::path& assetsDir) {
  std::string error;
  std::shared_ptr<InputScript> script;
  if (!o.input.empty()) {
    std::optional<std::string> text =
        o.input == "-" ? ReadToEnd(0 /* standard input */, &error) : ReadWholeFile(o.input, &error);
    script = std::make_shared<InputScript>();
    if (!text || !script->Parse(*text, error)) {
      std::fprintf(stderr, "innerline: --input %s: %s\n", o.input.c_str(), error.c_str());
      return 2;
    }
  }
  std::unique_ptr<Backend> backend = MakeBackend(o, script);
  if (!backend) return 1;
  // Shared with the frame loop, which in the browser outlives this function's stack.
  auto app = std::make_shared<GameApp>(o, assetsDir);
  app->SetInputScript(script);
  if (int code = app->Start(std::move(backend)); code != 0) return code;
  // --dump-walls only describes the loaded scene's walls (written by Start).
  if (o.dumpWalls) return 0;
  return app->backend().Run([app] { return app->Tick(); }, [app] { return app->Finish(); });
}
