/*
 * Runs the application's command line with the wall dump option on a scene file and checks the
 * JSON it prints. Standard output is captured around the run and split into one JSON object per
 * wall, whose numbers are compared with values worked out by hand.
 */
#include "walls/wall_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"

namespace {

// Float precision is enough here: its error is far below the 1e-5 tolerances used.
constexpr float kPi = std::numbers::pi_v<float>;

// A line that is not valid JSON makes parse throw, which fails the test, so stray output is
// noticed too.
std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

}  // namespace

TEST(WallDump, CommandLineDescribesEveryWallInLinkOrderAndExits) {
  // The path is built from the working directory, so the test must start in the directory that
  // contains tests/data. The string must also outlive argv, which points into it.
  const std::string scene =
      (std::filesystem::current_path() / "tests/data/worked_wall.json").string();
  const char* argv[] = {"innerline", "--headless", "--scene", scene.c_str(), "--dump-walls"};
  testing::internal::CaptureStdout();
  const int code = RunFromCommandLine(5, argv);
  const std::vector<nlohmann::json> lines = Lines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(code, 0);
  ASSERT_EQ(lines.size(), 2u);

  const nlohmann::json& worked = lines[0];
  EXPECT_EQ(worked["name"], "Worked wall");
  // The pieces add 0.64, 0.12 * pi and 0.4 * pi along the inner path. Along the centre line the
  // two arcs turn 135 degrees in all at radius 0.64, which is 0.48 * pi.
  EXPECT_NEAR(worked["totalLengthInner"].get<double>(), 0.64 + 0.52 * kPi, 1e-5);
  EXPECT_NEAR(worked["totalLengthCenter"].get<double>(), 0.64 + 0.48 * kPi, 1e-5);
  EXPECT_NEAR(worked["end"]["heading"].get<double>(), -45.0, 1e-4);
  const double s45 = std::sqrt(0.5);
  // The left arc moves the end by 0.64 * (s45 - 1) in x and 0.64 * s45 in y. The right arc starts
  // at heading 45 and ends at -45, so it adds nothing in x and 1.28 * s45 in y.
  EXPECT_NEAR(worked["end"]["origin"][0].get<double>(), 0.64 * (s45 - 1), 1e-5);
  EXPECT_NEAR(worked["end"]["origin"][1].get<double>(), 0.64 + 1.92 * s45, 1e-5);
  const nlohmann::json& segments = worked["segments"];
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0]["curved"], false);
  EXPECT_NEAR(segments[0]["length"].get<double>(), 0.64, 1e-6);
  EXPECT_NEAR(segments[1]["start"].get<double>(), 0.64, 1e-6);
  // An eighth of a turn at radius 0.48, which is 0.16 inside the centre line's 0.64.
  EXPECT_NEAR(segments[1]["length"].get<double>(), 0.12 * kPi, 1e-5);
  EXPECT_EQ(segments[1]["curveDegree"], 45);
  EXPECT_NEAR(segments[1]["curveRadius"].get<double>(), 0.64, 1e-6);
  EXPECT_NEAR(segments[2]["heading"].get<double>(), 45.0, 1e-4);
  EXPECT_NEAR(segments[2]["length"].get<double>(), 0.4 * kPi, 1e-5);
  EXPECT_EQ(segments[2]["curveDegree"], -90);

  // The wall inside an inactive object is laid out too, with its default piece.
  EXPECT_EQ(lines[1]["name"], "Hidden wall");
  EXPECT_NEAR(lines[1]["totalLengthInner"].get<double>(), 0.64, 1e-6);
  EXPECT_EQ(lines[1]["segments"].size(), 1u);
}
