// Every shipped level's winning schedule (assets/levels/replays.json, written at 60 Hz) played
// with the same timing in seconds on displays of other rates, and on one whose frames jitter:
// each press of 60 Hz frame f is given in the first display frame that ends at or after f/60 s.
// The game steps by 1/60 s whatever the display, so every run must win with the very jump log
// of the 60 Hz run.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "platform/backends/headless/headless_backend.h"
#include "support/param_name.h"
#include "support/temp_dir.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

struct LevelReplay {
  std::string name;  // "Level7"
  int level = 0;
  Ranges hold;  // 60 Hz frames
};

std::vector<LevelReplay> ShippedReplays() {
  std::ifstream in(std::string(INNERLINE_ASSETS_DIR) + "/levels/replays.json");
  const nlohmann::json replays = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  std::vector<LevelReplay> out;
  if (!replays.is_object()) return out;
  for (const auto& [key, value] : replays.items()) {
    LevelReplay r{"Level" + key, std::stoi(key), {}};
    if (value.is_string() && ParseRanges(value.get<std::string>(), r.hold)) out.push_back(r);
  }
  return out;
}

/// The level_complete and level_fail events of one headless run of `level`.
std::vector<std::string> Outcomes(int level, const Ranges& hold, const std::string& dt,
                                  std::optional<uint64_t> jitter) {
  TempDir dir;
  Options o;
  o.headless = true;
  o.level = level;
  o.hold = hold;
  o.events = (dir / "events.jsonl").string();
  if (!dt.empty()) {
    o.dt = std::stof(dt);
    o.dtGiven = true;
  }
  o.dtJitter = jitter;
  {
    GameApp app(o);
    auto backend = std::make_unique<HeadlessBackend>(o.dt, [&](int f) { return o.HoldAt(f); });
    if (jitter) backend->SetJitter(FrameJitter(*jitter));
    EXPECT_EQ(app.Start(std::move(backend)), 0);
    while (app.Tick()) {
    }
    app.Finish();
  }
  std::vector<std::string> outcomes;
  std::ifstream in(dir / "events.jsonl");
  for (std::string line; std::getline(in, line);)
    if (line.find("\"level_complete\"") != std::string::npos ||
        line.find("\"level_fail\"") != std::string::npos)
      outcomes.push_back(line);
  return outcomes;
}

/// Maps each 60 Hz frame of `hold` to the display frame `displayFrameOf(f)`.
template <class F>
Ranges ToDisplayFrames(const Ranges& hold, F displayFrameOf) {
  Ranges out;
  for (const auto& [a, b] : hold) out.emplace_back(displayFrameOf(a), displayFrameOf(b));
  return out;
}

class DisplayRates : public ::testing::TestWithParam<LevelReplay> {};

}  // namespace

TEST_P(DisplayRates, TheReplayWinsWithTheSameJumpsAtEveryRate) {
  const LevelReplay& r = GetParam();
  const std::vector<std::string> at60 = Outcomes(r.level, r.hold, "", std::nullopt);
  ASSERT_EQ(at60.size(), 1u);
  ASSERT_NE(at60[0].find("level_complete"), std::string::npos) << at60[0];

  struct Rate {
    int hertz;
    const char* dt;  // as a player would give it on the command line
  };
  for (const Rate rate :
       {Rate{60, "0.016667"}, Rate{90, "0.011111"}, Rate{120, "0.008333"}, Rate{144, "0.006944"}}) {
    SCOPED_TRACE(std::to_string(rate.hertz) + " Hz");
    // Display frame k ends at k / hertz seconds: the first at or after f / 60 is the ceiling.
    const Ranges hold = ToDisplayFrames(r.hold, [&](int f) { return (f * rate.hertz + 59) / 60; });
    EXPECT_EQ(Outcomes(r.level, hold, rate.dt, std::nullopt), at60);
  }

  for (uint64_t seed : {1u, 2u}) {
    SCOPED_TRACE("jitter seed " + std::to_string(seed));
    FrameJitter jitter(seed);
    std::vector<double> ends{0.0};  // ends[k]: when display frame k ends
    const double step = 1.0f / 60.0f;
    const Ranges hold = ToDisplayFrames(r.hold, [&](int f) {
      while (ends.back() < f * step) ends.push_back(ends.back() + jitter.Next());
      int k = static_cast<int>(ends.size()) - 1;
      while (k > 0 && ends[k - 1] >= f * step) --k;
      return k;
    });
    EXPECT_EQ(Outcomes(r.level, hold, "", seed), at60);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, DisplayRates, ::testing::ValuesIn(ShippedReplays()),
                         test::ParamName());
