// The first shipped level as the player sees it. The real program runs in a window under Xvfb
// with a fixed time step and a scripted hold, and writes a screenshot and its per-frame trace
// into the build folder (shots/); the pictures are checked at places worked out from the level
// file, the ball template and the camera rules: 20/3 world units across, centred on x = 0,
// yOffsetCamera above the ball.
#include <gtest/gtest.h>
// The decoder's implementation is the platform's (platform/ui/stb.cpp), linked in with it.
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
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

constexpr float kVisibleWidth = 20.0f / 3.0f;  // world units across every screen shape
constexpr float kMeshUnit = 0.01f;             // authored wall sizes are in hundredths
constexpr const char* kDt = "0.016666668";
constexpr int kDeathPieces = 8;

json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in);
}

/// A vertical straight wall as authored in the level file: its centre line runs up from
/// `base` for `length` world units.
struct StraightWall {
  float x = 0, baseY = 0, length = 0, halfWidth = 0;
};

/// The walls of level 1 that the checks use, read from the level file.
struct Level1 {
  StraightWall start;  // "Start": the ball runs up its left (inner) side
  StraightWall left1;  // "Left 1": a mirrored wall on the left, its first piece
};

StraightWall ReadStraight(const json& level, const std::string& name) {
  for (const json& group : level["objects"])
    for (const json& o : group.value("children", json::array())) {
      if (o.value("name", "") != name) continue;
      const json& wall = o["components"][0];
      const json& piece = o["children"][0]["components"][0];
      EXPECT_EQ(wall.value("startDegree", 0), 0) << name << " no longer starts straight up";
      EXPECT_FALSE(piece.value("curve", false)) << name << "'s first piece is no longer straight";
      return {o["position"][0].get<float>(), o["position"][1].get<float>(),
              piece["length"].get<float>() * kMeshUnit, wall["halfWidth"].get<float>() * kMeshUnit};
    }
  ADD_FAILURE() << "no wall \"" << name << "\" in level01.json";
  return {};
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

/// Wall colours run from dim cyan at the outer edge to white at the inner one, always with more
/// green than red; the night sky and its lavender stars have less.
bool IsWall(Rgb c) {
  return c.g > 40 && c.g > c.r;
}
/// The ball and its death pieces are warm white: red over green over blue.
bool IsBallColour(Rgb c) {
  return c.r > 180 && c.g > 160 && c.b > 110 && c.r >= c.g && c.g >= c.b;
}
/// Far brighter than the sky (about rgb(13, 10, 40)).
bool IsLit(Rgb c) {
  return c.r + c.g + c.b > 180;
}

struct TraceFrame {
  int frame = 0;
  float x = 0, y = 0;
  std::string wall;  // the wall the ball is on, or empty in flight
};

/// One run of the program: its screenshot, trace and summary line.
struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::vector<TraceFrame> trace;
  std::string summary;
  float cameraY = 0;  // world y of the picture's centre

  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  float pixelsPerUnit() const { return static_cast<float>(width) / kVisibleWidth; }
  /// The pixel column and row (from the top) of a world point.
  int Column(float x) const {
    return static_cast<int>(std::floor((x + kVisibleWidth / 2) * pixelsPerUnit()));
  }
  int Row(float y) const {
    return static_cast<int>(std::floor(height / 2.0f - (y - cameraY) * pixelsPerUnit()));
  }
  Rgb AtWorld(float x, float y) const { return At(Column(x), Row(y)); }
  const TraceFrame& Frame(int n) const { return trace.at(static_cast<size_t>(n - 1)); }
  const TraceFrame& last() const { return trace.back(); }
};

struct ShotPlan {
  std::string name;
  int frames = 0;
  std::string hold;  // --hold ranges, or empty
  int width = 540, height = 960;
};

std::vector<TraceFrame> ReadTrace(const fs::path& path) {
  std::vector<TraceFrame> frames;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line);
    frames.push_back({j["frame"].get<int>(), j["x"].get<float>(), j["y"].get<float>(),
                      j["wall"].is_null() ? "" : j["wall"].get<std::string>()});
  }
  return frames;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

/// Summed brightness over a square of (2 r + 1) pixels around a pixel, for trail checks that
/// must not hinge on one pixel's rounding.
int BrightnessAround(const Shot& s, int x, int y, int r) {
  int best = 0;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const Rgb c = s.At(x + dx, y + dy);
      best = std::max(best, c.r + c.g + c.b);
    }
  return best;
}

class Level1Shots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const json level = ReadJson(INNERLINE_ASSETS_DIR "/levels/level01.json");
    msLevel.start = ReadStraight(level, "Start");
    msLevel.left1 = ReadStraight(level, "Left 1");
    const json ball = ReadJson(INNERLINE_ASSETS_DIR "/prefabs/Player.json");
    for (const json& c : ball["components"])
      if (c["type"] == "Player") {
        msCameraOffset = c["yOffsetCamera"].get<float>();
        msBallRadius = c["radius"].get<float>();
      }
  }

  /// Runs the program as the plan says and loads what it wrote. Skips the test when there is no
  /// xvfb-run or no GL context can be made; fails on anything else that goes wrong.
  void Take(const ShotPlan& plan, Shot& shot) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const fs::path dir = INNERLINE_SHOTS_DIR;
    fs::create_directories(dir);
    const fs::path png = dir / (plan.name + ".png");
    const fs::path trace = dir / (plan.name + ".trace");
    const fs::path log = dir / (plan.name + ".log");
    fs::remove(png);
    std::ostringstream cmd;
    // Each run its own X server; the first number tried depends on the process so that
    // parallel tests rarely race for the same one, and a lost race is run again.
    // No sound device is needed; a sanitizer build reports leaks of ours, not of libdbus.
    cmd << "env SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions="
        << Quoted(INNERLINE_LSAN_SUPPRESSIONS) << " xvfb-run -a -n " << 100 + getpid() % 5000
        << " -s '-screen 0 1200x2000x24' " << Quoted(INNERLINE_EXE) << " --level 1 --dt " << kDt
        << " --frames " << plan.frames << (plan.hold.empty() ? "" : " --hold " + plan.hold)
        << " --size " << plan.width << "x" << plan.height << " --data-dir " << Quoted(mData.path())
        << " --trace " << Quoted(trace) << " --screenshot " << Quoted(png) << " >" << Quoted(log)
        << " 2>&1";
    int status = 0;
    std::string output;
    for (int attempt = 0; attempt < 3; ++attempt) {
      status = std::system(cmd.str().c_str());
      output = ReadText(log);
      if (output.find("Xvfb failed to start") == std::string::npos) break;
    }
    for (const char* noGl : {"SDL: cannot start video", "GL: cannot load the OpenGL ES library",
                             "GL: cannot create an OpenGL ES 3.0 context"})
      if (status != 0 && output.find(noGl) != std::string::npos)
        GTEST_SKIP() << "no GL context under Xvfb: " << output;
    ASSERT_EQ(status, 0) << cmd.str() << "\n" << output;

    int channels = 0;
    unsigned char* pixels =
        stbi_load(png.c_str(), &shot.width, &shot.height, &channels, /*desired_channels=*/3);
    ASSERT_NE(pixels, nullptr) << png << ": " << stbi_failure_reason() << "\n" << output;
    shot.rgb.assign(pixels, pixels + static_cast<size_t>(shot.width) * shot.height * 3);
    stbi_image_free(pixels);
    ASSERT_EQ(shot.width, plan.width) << "the window was not given the asked size";
    ASSERT_EQ(shot.height, plan.height);

    shot.trace = ReadTrace(trace);
    ASSERT_EQ(shot.trace.size(), static_cast<size_t>(plan.frames)) << trace;
    const size_t at = output.find("{\"frames\":");
    ASSERT_NE(at, std::string::npos) << output;
    shot.summary = output.substr(at, output.find('\n', at) - at);
    shot.cameraY = shot.last().y + msCameraOffset;
    ExpectAPicture(shot);
  }

  /// Not one flat colour: a dark sky with bright walls and sprites on it.
  static void ExpectAPicture(const Shot& s) {
    int dark = 0, lit = 0;
    for (int y = 0; y < s.height; y += 2)
      for (int x = 0; x < s.width; x += 2) {
        const Rgb c = s.At(x, y);
        if (c.r + c.g + c.b < 150) ++dark;
        if (IsLit(c)) ++lit;
      }
    const int samples = (s.width / 2) * (s.height / 2);
    EXPECT_GT(dark, samples / 2) << "the sky is not dark";
    EXPECT_GT(lit, samples / 500) << "nothing bright is drawn";
    EXPECT_LT(lit, samples / 4) << "too much is bright";
  }

  /// The first column at or after x0 (going in direction step) where IsWall holds on row y, or -1.
  static int FindWallEdge(const Shot& s, int row, int x0, int step) {
    for (int x = x0; x >= 0 && x < s.width; x += step)
      if (IsWall(s.At(x, row))) return x;
    return -1;
  }

  static inline Level1 msLevel;
  static inline float msCameraOffset = 0;
  static inline float msBallRadius = 0;
  TempDir mData;  // progress and settings of the runs, never the player's
};

// Frame 20, during the start delay: the start wall is revealing from its beginning upwards.
TEST_F(Level1Shots, StartFrameShowsTheStartWallPartlyDrawn) {
  Shot s;
  Take({"level1_start", 20, "", 540, 960}, s);
  if (IsSkipped() || HasFatalFailure()) return;
  const StraightWall& w = msLevel.start;
  ASSERT_EQ(s.last().wall, "Start");
  // Its first fifth is drawn along the centre line, its last twentieth is not drawn yet.
  for (const float along : {0.1f, 0.2f}) {
    const Rgb c = s.AtWorld(w.x, w.baseY + along * w.length);
    EXPECT_TRUE(IsWall(c)) << along << " along the start wall: " << ::testing::PrintToString(c);
  }
  const Rgb tip = s.AtWorld(w.x, w.baseY + 0.95f * w.length);
  EXPECT_FALSE(IsLit(tip)) << "the start wall is already drawn to its end: "
                           << ::testing::PrintToString(tip);
  // The ball waits on the wall's inner side.
  EXPECT_TRUE(IsBallColour(s.AtWorld(s.last().x, s.last().y)))
      << ::testing::PrintToString(s.AtWorld(s.last().x, s.last().y));
}

// The take-off at frame 127 from the end of the start wall: 13 frames later the ball flies
// up and to the left with its trail behind it.
TEST_F(Level1Shots, MidFlightShowsTheBallOffItsWallWithATrail) {
  Shot s;
  Take({"level1_flight", 140, "127", 540, 960}, s);
  if (IsSkipped() || HasFatalFailure()) return;
  const TraceFrame& ball = s.last();
  ASSERT_EQ(ball.wall, "") << s.summary;
  const float innerEdge = msLevel.start.x - msLevel.start.halfWidth;
  EXPECT_LT(ball.x, innerEdge - 4 * msBallRadius) << "the ball has not left its wall";
  EXPECT_TRUE(IsBallColour(s.AtWorld(ball.x, ball.y)))
      << ::testing::PrintToString(s.AtWorld(ball.x, ball.y));

  // The trail lies where the ball was 3, 6 and 9 frames ago, fading with age, and not beside
  // that path.
  int previous = 1 << 30;
  for (const int back : {3, 6, 9}) {
    const TraceFrame& then = s.Frame(140 - back);
    ASSERT_EQ(then.wall, "");
    const int brightness = BrightnessAround(s, s.Column(then.x), s.Row(then.y), 1);
    EXPECT_GT(brightness, 180) << "no trail " << back << " frames behind the ball";
    EXPECT_LT(brightness, previous) << "the trail does not fade " << back << " frames behind";
    previous = brightness;
    // The flight is at 45 degrees up and left; a quarter unit across it is open sky.
    const float off = 0.25f / std::sqrt(2.0f);
    EXPECT_FALSE(IsLit(s.AtWorld(then.x + off, then.y + off))) << "the trail is too wide";
  }
}

// Hold at frame 100 (the losing schedule): the ball lands on "Left 1", runs off its end and
// dies at frame 189. At frame 215 its eight pieces have drifted apart near that point.
TEST_F(Level1Shots, DeathLeavesScatteredPiecesAndNoBall) {
  Shot s;
  Take({"level1_death", 215, "100", 540, 960}, s);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NE(s.summary.find("\"result\":\"dead\""), std::string::npos) << s.summary;
  const TraceFrame& death = s.last();  // a dead ball stays where it died
  ASSERT_EQ(death.wall, "Left 1") << "the ball did not die running off \"Left 1\"";
  const int cx = s.Column(death.x), cy = s.Row(death.y);
  const int reach = static_cast<int>(1.5f * s.pixelsPerUnit());
  const int ballPixels = static_cast<int>(msBallRadius * s.pixelsPerUnit());

  // Ball-coloured pixels within reach of the death point, grouped into 4-connected blobs.
  std::vector<int> blob(static_cast<size_t>(s.width) * s.height, -1);
  std::vector<int> blobSizes;
  int nearTheDeathPoint = 0;
  for (int y = std::max(0, cy - reach); y < std::min(s.height, cy + reach); ++y)
    for (int x = std::max(0, cx - reach); x < std::min(s.width, cx + reach); ++x) {
      if (blob[y * s.width + x] >= 0 || !IsBallColour(s.At(x, y))) continue;
      if (std::hypot(x - cx, y - cy) <= ballPixels) ++nearTheDeathPoint;
      const int id = static_cast<int>(blobSizes.size());
      blobSizes.push_back(0);
      std::vector<std::pair<int, int>> open{{x, y}};
      blob[y * s.width + x] = id;
      while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        ++blobSizes.back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int qx = px + dx, qy = py + dy;
          if (qx < 0 || qy < 0 || qx >= s.width || qy >= s.height) continue;
          if (blob[qy * s.width + qx] >= 0 || !IsBallColour(s.At(qx, qy))) continue;
          if (std::hypot(qx - cx, qy - cy) <= ballPixels) ++nearTheDeathPoint;
          blob[qy * s.width + qx] = id;
          open.push_back({qx, qy});
        }
      }
    }
  EXPECT_EQ(nearTheDeathPoint, 0) << "the ball is still drawn where it died";
  // Each piece is a disc of about 0.09 units (7 pixels here); a few may still overlap.
  const int pieces = static_cast<int>(
      std::count_if(blobSizes.begin(), blobSizes.end(), [](int n) { return n >= 12 && n <= 120; }));
  EXPECT_GE(pieces, kDeathPieces - 2) << blobSizes.size() << " ball-coloured blobs";
  EXPECT_LE(static_cast<int>(blobSizes.size()), kDeathPieces);
}

// The same frame of the flight in a 3:4 and a 9:16 window: the level's width fills both, so a
// wall edge sits at the same fraction of the width, and the taller window shows more above and
// below the ball, the same amount at each end.
TEST_F(Level1Shots, TallerWindowsShowTheSameWidthAndMoreHeight) {
  Shot wide, tall;
  Take({"level1_flight_3x4", 140, "127", 600, 800}, wide);
  if (IsSkipped() || HasFatalFailure()) return;
  Take({"level1_flight_9x16", 140, "127", 450, 800}, tall);
  if (IsSkipped() || HasFatalFailure()) return;

  const StraightWall& left = msLevel.left1;
  const StraightWall& start = msLevel.start;
  struct Edges {
    float leftOuter = 0, startOuter = 0;  // fractions of the width
    int startTopRow = -1;
  };
  auto measure = [&](const Shot& s) {
    Edges e;
    // "Left 1" from the left; the start wall from the right, near its top.
    const int leftRow = s.Row(left.baseY + 0.3f * left.length);
    const int startRow = s.Row(start.baseY + start.length - 0.3f);
    e.leftOuter = static_cast<float>(FindWallEdge(s, leftRow, 0, 1)) / s.width;
    e.startOuter = static_cast<float>(FindWallEdge(s, startRow, s.width - 1, -1) + 1) / s.width;
    // Up the start wall's centre column from the bottom edge to the first row off the wall.
    const int column = s.Column(start.x);
    for (int y = s.height - 1; y >= 0 && IsWall(s.At(column, y)); --y) e.startTopRow = y;
    return e;
  };
  const Edges a = measure(wide), b = measure(tall);
  const float leftExpected = (left.x - left.halfWidth + kVisibleWidth / 2) / kVisibleWidth;
  const float startExpected = (start.x + start.halfWidth + kVisibleWidth / 2) / kVisibleWidth;
  const float twoPixels = 2.0f / static_cast<float>(tall.width);
  EXPECT_NEAR(a.leftOuter, leftExpected, twoPixels);
  EXPECT_NEAR(b.leftOuter, leftExpected, twoPixels);
  EXPECT_NEAR(a.startOuter, startExpected, twoPixels);
  EXPECT_NEAR(b.startOuter, startExpected, twoPixels);
  EXPECT_NEAR(a.leftOuter, b.leftOuter, twoPixels);
  EXPECT_NEAR(a.startOuter, b.startOuter, twoPixels);

  // Both runs put the camera at the same height; the taller picture shows 20/3 × (16/9 − 4/3)
  // units more, half of them below: the start wall's top end is that much higher above its
  // bottom edge.
  ASSERT_EQ(wide.cameraY, tall.cameraY);
  ASSERT_GT(a.startTopRow, 0) << "the start wall does not reach the 3:4 picture's bottom edge";
  ASSERT_GT(b.startTopRow, 0) << "the start wall does not reach the 9:16 picture's bottom edge";
  const float aboveBottomWide = (wide.height - a.startTopRow) / wide.pixelsPerUnit();
  const float aboveBottomTall = (tall.height - b.startTopRow) / tall.pixelsPerUnit();
  const float moreHeight = kVisibleWidth * (16.0f / 9.0f - 4.0f / 3.0f);
  EXPECT_NEAR(aboveBottomTall - aboveBottomWide, moreHeight / 2, 0.05f);
}

}  // namespace
