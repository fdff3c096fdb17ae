// A pause injected through the headless backend in the middle of a flight: the run after it is
// the run without it, frame for frame, and nothing advanced while away.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/engine.h"
#include "support/temp_dir.h"

namespace {

// What a run of level 1 with Space held from frame 1 wrote and saw.
struct PlayedRun {
  std::vector<std::string> trace;  // one line per game frame
  int ticks = 0;                   // turns of the frame loop
  int frames = 0;
  struct Change {
    bool paused;
    int frames;
    float gameTime;
  };
  std::vector<Change> pauseChanges;
};

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `pauseBefore` > 0: the application is away for `ticks` polls before that game frame.
PlayedRun PlayLevel1(int pauseBefore, int ticks) {
  TempDir dir;
  Options options;
  options.headless = true;
  options.level = 1;
  options.trace = (dir / "trace.jsonl").string();
  options.hold = {{1, 100000}};
  PlayedRun run;
  {
    GameApp app(options);
    auto backend =
        std::make_unique<HeadlessBackend>(options.dt, [&](int f) { return options.HoldAt(f); });
    if (pauseBefore > 0) backend->InjectPause(pauseBefore, ticks);
    EXPECT_EQ(app.Start(std::move(backend)), 0);
    app.engine().applicationPause().AddListener([&](bool paused) {
      run.pauseChanges.push_back({paused, app.frames(), app.engine().time().time});
    });
    while (app.Tick()) ++run.ticks;
    ++run.ticks;
    run.frames = app.frames();
  }
  run.trace = Lines(dir / "trace.jsonl");
  return run;
}

}  // namespace

TEST(ApplicationPauseRun, TenSecondsAwayMidFlightLeaveTheRunAsItWas) {
  // Level 1 with Space held: the ball takes off around frame 65 and is in the air at 100.
  constexpr int kPauseBefore = 100;
  constexpr int kTicks = 600;  // ten seconds of polls at 1/60 s
  const PlayedRun plain = PlayLevel1(0, 0);
  const PlayedRun paused = PlayLevel1(kPauseBefore, kTicks);
  ASSERT_GT(plain.trace.size(), static_cast<size_t>(kPauseBefore));
  ASSERT_NE(plain.trace[kPauseBefore - 1].find("\"wall\":null"), std::string::npos)
      << "mid-flight at the pause: " << plain.trace[kPauseBefore - 1];

  EXPECT_EQ(paused.trace, plain.trace) << "the same frames, the same ball";
  EXPECT_EQ(paused.frames, plain.frames);
  EXPECT_EQ(paused.ticks, plain.ticks + kTicks) << "the paused turns ran no game frame";

  ASSERT_EQ(paused.pauseChanges.size(), 2u);
  const PlayedRun::Change& away = paused.pauseChanges[0];
  const PlayedRun::Change& back = paused.pauseChanges[1];
  EXPECT_TRUE(away.paused);
  EXPECT_FALSE(back.paused);
  EXPECT_EQ(away.frames, kPauseBefore - 1);
  EXPECT_EQ(back.frames, kPauseBefore - 1) << "no frame while away";
  EXPECT_FLOAT_EQ(back.gameTime, away.gameTime) << "no game time while away";
}
