// --audio-out on the shipped game: the offline render of a run, compared with the run's trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "support/temp_dir.h"
#include "support/wav_file.h"

namespace {

constexpr int kFrameSamples = 48000 / 60;

// Runs level 1 headless for `frames` frames with Space held in `hold` (may be empty); writes
// the render and the trace into `dir` under `name`.
int RunLevel1(const TempDir& dir, const std::string& name, const std::string& hold, int frames) {
  const std::string wav = (dir / (name + ".wav")).string();
  const std::string trace = (dir / (name + ".jsonl")).string();
  const std::string count = std::to_string(frames);
  std::vector<const char*> argv = {"innerline", "--headless",  "--level",     "1",
                                   "--frames",  count.c_str(), "--audio-out", wav.c_str(),
                                   "--trace",   trace.c_str()};
  if (!hold.empty()) {
    argv.push_back("--hold");
    argv.push_back(hold.c_str());
  }
  testing::internal::CaptureStdout();
  const int code = RunFromCommandLine(static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStdout();
  return code;
}

// The first frame in which the ball has no wall after having had one.
int TakeOffFrame(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  bool onWall = false;
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (!j["wall"].is_null())
      onWall = true;
    else if (onWall)
      return j["frame"].get<int>();
  }
  return -1;
}

}  // namespace

TEST(AudioOut, TheBounceStartsWithinOneBufferOfTheTakeOffFrame) {
  TempDir dir;
  ASSERT_EQ(RunLevel1(dir, "held", "100-104", 200), 0);
  ASSERT_EQ(RunLevel1(dir, "free", "", 200), 0);
  const int takeOff = TakeOffFrame(dir / "held.jsonl");
  ASSERT_GT(takeOff, 0) << "the ball never took off";
  ASSERT_EQ(TakeOffFrame(dir / "free.jsonl"), -1);

  // Both runs play the same music; the first difference is the take-off's sound.
  const std::vector<float> held = ReadRender(dir / "held.wav");
  const std::vector<float> free = ReadRender(dir / "free.wav");
  ASSERT_EQ(held.size(), static_cast<size_t>(200 * kFrameSamples * 2));
  ASSERT_EQ(free.size(), held.size());
  size_t first = 0;
  while (first < held.size() && held[first] == free[first]) ++first;
  ASSERT_LT(first, held.size()) << "the take-off made no sound";
  const size_t sample = first / 2;
  // The frame's update sees the clock of the frames before it: its sound starts there.
  const size_t frameStart = static_cast<size_t>(takeOff - 1) * kFrameSamples;
  EXPECT_GE(sample, frameStart);
  EXPECT_LT(sample, frameStart + kFrameSamples);

  // The loop was playing by then, under the bounce.
  size_t music = 0;
  while (music < free.size() && free[music] == 0.0f) ++music;
  EXPECT_LT(music, first);
}

TEST(AudioOut, AnUnwritableFileIsACommandLineError) {
  const char* argv[] = {"innerline", "--headless", "--level",     "1",
                        "--frames",  "1",          "--audio-out", "/no/such/folder/out.wav"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunFromCommandLine(8, argv), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "--audio-out /no/such/folder/out.wav: cannot be written"),
            std::string::npos);
}

// The whole game rendered from launch into the loop (its intro lasts 6 s) with the sound setting
// a player stored: music off is silent from the first sample, on the first launch (the privacy
// notice shows first, no sound button yet) and on later ones (the menu's button). Nothing in the
// menu plays an effect unless touched, so music off leaves nothing at all.
TEST(AudioOut, TheWholeGameWithMusicOffIsSilent) {
  struct Case {
    const char* store;
    bool silent;
  } cases[] = {
      {R"({"ints": {"MutedState": 1}})", true},
      {R"({"ints": {"MutedState": 1, "PrivacyPolicyAccepted": 1}})", true},
      {R"({"ints": {"MutedState": 2, "PrivacyPolicyAccepted": 1}})", true},
      {R"({"ints": {"MutedState": 0, "PrivacyPolicyAccepted": 1}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    TempDir dir;
    dir.Write("data/store.json", c.store);
    const std::string wav = (dir / "game.wav").string();
    const std::string data = (dir / "data").string();
    const char* argv[] = {"innerline",  "--headless", "--frames",    "420",
                          "--data-dir", data.c_str(), "--audio-out", wav.c_str()};
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunFromCommandLine(8, argv), 0);
    testing::internal::GetCapturedStdout();
    const std::vector<float> s = ReadRender(dir / "game.wav");
    ASSERT_EQ(s.size(), size_t{420} * kFrameSamples * 2);
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (c.silent)
      EXPECT_EQ(peak, 0.0f);
    else
      EXPECT_GT(peak, 0.1f);  // the same render with music on is heard
  }
}
