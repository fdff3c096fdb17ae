// --overview: the whole level band in one picture, drawn by the real program on SDL's offscreen
// driver. The test scene (tests/data/overview_level.json) has a wall high above the start that
// a first frame has not revealed yet, an obstacle revealed late and a goal; the checks look at
// them where the scene file puts them.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kPlayWidth = 6.6666665f;  // the settings' level width, world units
constexpr float kPixelsPerUnit = 48.0f;
constexpr float kBandMinY = -1.5f, kBandMaxY = 16.0f;  // the test scene's band

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::string output;  // what the program printed

  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  /// Whether some pixel within `r` pixels of the world point satisfies `test`.
  template <class Test>
  bool NearWorld(float x, float y, int r, Test test) const {
    const int cx = static_cast<int>(std::floor((x + kPlayWidth / 2) * kPixelsPerUnit));
    const int cy = static_cast<int>(std::floor((kBandMaxY - y) * kPixelsPerUnit));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (test(At(cx + dx, cy + dy))) return true;
    return false;
  }
  template <class Test>
  int Count(Test test) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
};

bool IsWall(Rgb c) {
  return c.g > 40 && c.b > c.r && c.b > 120;
}
bool IsObstacle(Rgb c) {
  return c.r > 180 && c.g < 120;
}
bool IsGoal(Rgb c) {
  return c.r > 200 && c.g > 180 && c.b < 180;
}
/// The path's green: no wall, obstacle, goal or sky pixel has green this far over red and blue.
bool IsPath(Rgb c) {
  return c.g > 200 && c.r < 170 && c.b < 150;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Overview : public ::testing::Test {
 protected:
  /// Runs the program on the test scene with `extra` arguments and loads the picture. Skips
  /// when no GL context can be made.
  void Take(const std::string& extra, Picture& picture) {
    const fs::path png = mDir / "overview.png";
    const fs::path log = mDir / "run.log";
    const std::string cmd =
        "env SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions='" INNERLINE_LSAN_SUPPRESSIONS
        "' '" INNERLINE_EXE "' --headless --scene '" INNERLINE_TEST_DATA
        "/overview_level.json' --overview '" +
        png.string() + "' " + extra + " >'" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    picture.output = ReadText(log);
    for (const char* noGl : {"SDL: cannot start video", "GL: cannot load the OpenGL ES library",
                             "GL: cannot create an OpenGL ES 3.0 context"})
      if (status != 0 && picture.output.find(noGl) != std::string::npos)
        GTEST_SKIP() << "no GL context: " << picture.output;
    ASSERT_EQ(status, 0) << cmd << "\n" << picture.output;
    int channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << png << ": " << stbi_failure_reason();
    picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
  }

  TempDir mDir;
};

TEST_F(Overview, ShowsTheWholeBandWithEverythingRevealed) {
  Picture p;
  Take("", p);
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(p.width, static_cast<int>(std::lround(kPlayWidth * kPixelsPerUnit)));
  EXPECT_EQ(p.height, static_cast<int>(std::lround((kBandMaxY - kBandMinY) * kPixelsPerUnit)));
  // Without --hold it is a picture of the level after its first frame.
  EXPECT_NE(p.output.find("{\"frames\":1,"), std::string::npos) << p.output;
  EXPECT_TRUE(p.NearWorld(2.0f, 1.5f, 3, IsWall)) << "the start wall";
  EXPECT_TRUE(p.NearWorld(-2.0f, 13.0f, 3, IsWall)) << "the high wall, not revealed in play yet";
  EXPECT_TRUE(p.NearWorld(0.6f, 9.0f, 2, IsObstacle)) << "the obstacle, revealed late in play";
  EXPECT_TRUE(p.NearWorld(0.0f, 14.0f, 3, IsGoal));
  EXPECT_FALSE(p.NearWorld(0.0f, 5.0f, 30, IsWall)) << "nothing between the walls";
  EXPECT_EQ(p.Count(IsPath), 0) << "a path without --hold";
}

TEST_F(Overview, DrawsTheBallsPathOfTheRun) {
  const fs::path trace = mDir / "run.trace";
  Picture p;
  Take("--hold 100 --trace '" + trace.string() + "'", p);
  if (HasFatalFailure() || IsSkipped()) return;
  // Every point of the flight from the take-off to the landing lies on the drawn path.
  std::ifstream in(trace);
  int flightFrames = 0;
  for (std::string line; std::getline(in, line);) {
    const json f = json::parse(line);
    if (!f["wall"].is_null() || f["x"].is_null()) continue;
    ++flightFrames;
    EXPECT_TRUE(p.NearWorld(f["x"].get<float>(), f["y"].get<float>(), 2, IsPath))
        << "frame " << f["frame"];
  }
  EXPECT_GT(flightFrames, 30) << "the schedule no longer makes a flight";
  EXPECT_TRUE(p.NearWorld(-2.0f, 13.0f, 3, IsWall)) << "the path hides the walls";
}

}  // namespace
