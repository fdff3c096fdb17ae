// Kills the real program with SIGKILL at random moments while it saves, and checks after every
// kill that the store on disk is whole: byte for byte one of the files a save can write, or
// the file it started from. The game runs headless on its main menu with a scripted tap of the
// sound button every other frame, and each tap saves the setting at once, so most of the run is
// spent saving. Seeded, so the kill moments are the same from run to run (where each kill lands
// in the program still depends on the machine's speed).
//
//   kill_test --innerline PATH --work DIR [--kills N] [--lanes L] [--seed S]
//
// Lanes run side by side, each with its own data folder. Prints the figures and exits 1 on any
// torn store, any store error the game logged at its next launch, a run that could not start,
// or if no kill landed inside a save (the run would then prove nothing).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "session/player_state.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string innerline;
  fs::path work;
  int kills = 300;
  int lanes = 4;
  unsigned seed = 16;
};

struct Figures {
  std::atomic<int> kills{0}, insideSave{0}, torn{0}, storeErrors{0}, finished{0}, startFailures{0};
};

constexpr int kFrames = 1000;  // some seconds of saves, far more than a run lasts before its kill
constexpr const char* kSoundButton = "Canvas/MainMenu/AudioSettingsButton";
const std::string kSeed = R"({"ints": {"PrivacyPolicyAccepted": 1}})";

// Taps of the sound button on every other frame, once the menu is up.
void WriteInputScript(const fs::path& file) {
  std::ofstream out(file);
  for (int frame = 10; frame < kFrames; frame += 2)
    out << R"({"frame":)" << frame << R"(,"tap":")" << kSoundButton << "\"}\n";
}

// Every file a save can leave: the seed as first written, or the store a save writes for each
// of the three sound settings, with or without the mark of the level order the progress state
// sets at its first load (made by the game's own Store, so the bytes are the real ones).
std::set<std::string> WholeStores(const fs::path& scratch) {
  std::set<std::string> whole{kSeed};
  Log log;
  for (int muted = 0; muted < 3; ++muted) {
    for (const bool ordered : {false, true}) {
      Store s(scratch / "store.json", log);
      s.DeleteAll();
      s.SetInt("PrivacyPolicyAccepted", 1);
      s.SetInt("MutedState", muted);
      if (ordered) s.SetInt(PlayerState::ksLevelOrderKey, PlayerState::kLevelOrder);
      s.Save();
      whole.insert(ReadWholeFile(scratch / "store.json").value_or(""));
    }
  }
  return whole;
}

std::vector<fs::path> TempFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("store.json.tmp", 0) == 0)
      found.push_back(entry.path());
  return found;
}

ino_t Inode(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

class Lane {
 public:
  Lane(const Options& options, int index, const std::set<std::string>& whole, Figures& figures)
      : mOptions(options),
        mDir(options.work / ("lane" + std::to_string(index))),
        mWhole(whole),
        mFigures(figures),
        mRandom(options.seed * 1000u + static_cast<unsigned>(index)) {
    fs::remove_all(mDir);
    fs::create_directories(mDir / "data");
    WriteInputScript(mDir / "taps.input");
    std::ofstream(mDir / "data" / "store.json") << kSeed;
  }

  void Run(int kills) {
    for (int i = 0; i < kills; ++i) KillOnce(i);
  }

 private:
  pid_t Spawn() {
    const std::string data = (mDir / "data").string(), input = (mDir / "taps.input").string(),
                      log = (mDir / "stderr.txt").string(), frames = std::to_string(kFrames);
    std::vector<const char*> argv = {mOptions.innerline.c_str(),
                                     "--headless",
                                     "--data-dir",
                                     data.c_str(),
                                     "--frames",
                                     frames.c_str(),
                                     "--input",
                                     input.c_str(),
                                     nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr,
                               const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  // Whether the child has not ended yet. It is not reaped here (WNOWAIT), so its pid stays ours
  // until the waitpid after the kill.
  static bool Running(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // A quarter of the kills at any moment of the start; the rest a little after the first save
  // of the run, when saves follow one another.
  void WaitForKillMoment(pid_t pid, ino_t before) {
    const auto start = Clock::now();
    if (std::uniform_int_distribution<int>(0, 3)(mRandom) == 0) {
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300'000)(mRandom)));
      return;
    }
    const auto delay =
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40'000)(mRandom));
    while (Inode(mDir / "data" / "store.json") == before &&
           Clock::now() - start < std::chrono::seconds(5) && Running(pid))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(delay);
  }

  void KillOnce(int i) {
    const fs::path store = mDir / "data" / "store.json";
    const pid_t pid = Spawn();
    if (pid < 0) {
      Report(i, "could not start " + mOptions.innerline);
      ++mFigures.startFailures;
      return;
    }
    WaitForKillMoment(pid, Inode(store));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      ++mFigures.kills;
    else
      ++mFigures.finished;
    // The run before this one would have logged a torn store at this one's start.
    const std::string stderrText = ReadWholeFile(mDir / "stderr.txt").value_or("");
    if (stderrText.find("STORE:") != std::string::npos) {
      ++mFigures.storeErrors;
      Report(i, "the game logged: " + stderrText.substr(0, 300));
    }
    const auto temps = TempFiles(store.parent_path());
    if (!temps.empty()) ++mFigures.insideSave;  // killed between creating and renaming its temp
    for (const fs::path& t : temps) fs::remove(t);
    const auto text = ReadWholeFile(store);
    if (!text || mWhole.count(*text) == 0) {
      ++mFigures.torn;
      Report(i, "torn store: " + (text ? "\"" + text->substr(0, 300) + "\"" : "missing"));
      std::ofstream(store) << kSeed;  // go on from a whole store
    }
  }

  void Report(int i, const std::string& what) {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fprintf(stderr, "%s, kill %d: %s\n", mDir.filename().c_str(), i, what.c_str());
  }

  const Options& mOptions;
  fs::path mDir;
  const std::set<std::string>& mWhole;
  Figures& mFigures;
  std::mt19937 mRandom;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--innerline")
      o.innerline = value;
    else if (flag == "--work")
      o.work = value;
    else if (flag == "--kills")
      o.kills = std::stoi(value);
    else if (flag == "--lanes")
      o.lanes = std::stoi(value);
    else if (flag == "--seed")
      o.seed = static_cast<unsigned>(std::stoul(value));
    else
      return false;
  }
  return argc % 2 == 1 && !o.innerline.empty() && !o.work.empty() && o.kills > 0 && o.lanes > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: kill_test --innerline PATH --work DIR [--kills N] [--lanes L] "
                 "[--seed S]\n");
    return 2;
  }
  fs::create_directories(options.work / "scratch");
  const std::set<std::string> whole = WholeStores(options.work / "scratch");
  Figures figures;
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int lane = 0; lane < options.lanes; ++lane) {
    const int share = options.kills / options.lanes + (lane < options.kills % options.lanes);
    threads.emplace_back([&, lane, share] { Lane(options, lane, whole, figures).Run(share); });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "kills %d (inside a save %d), runs that ended on their own %d, torn stores %d, store "
      "errors %d, %.1f s (seed %u, %d lanes)\n",
      figures.kills.load(), figures.insideSave.load(), figures.finished.load(), figures.torn.load(),
      figures.storeErrors.load(), seconds, options.seed, options.lanes);
  const bool ok = figures.torn == 0 && figures.storeErrors == 0 && figures.startFailures == 0 &&
                  figures.insideSave > 0;
  return ok ? 0 : 1;
}
