// The six screens as the player sees them, drawn on an offscreen GLES context at 9:16 and 3:4
// phone sizes. The whole game runs from the persistent scene and is driven through the real
// pointer path (a finger down and up at a button's centre); each screen's picture is kept in
// the build folder (shots/screen-*.png) and checked by pixel: every text shows strokes of its
// colour inside its rectangle, every button shows its artwork, and all of it lies inside the
// window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "flow/game_manager.h"
#include "gameplay/level.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/render/png.h"
#include "platform/render/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "screens/screen_list.h"
#include "support/offscreen_backend.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Rgba {
  int r = 0, g = 0, b = 0;
};

struct Phone {
  const char* name;
  int width, height;
};
void PrintTo(const Phone& p, std::ostream* os) {
  *os << p.name;
}
constexpr Phone kPhones[] = {{"9x16", 360, 640}, {"3x4", 480, 640}};

class ScreenShots : public ::testing::TestWithParam<Phone> {
 protected:
  void SetUp() override {
    std::string error;
    backend = CreateOffscreenBackend(GetParam().width, GetParam().height, error);
    if (!backend) GTEST_SKIP() << "no GL context can be created here: " << error;
    InstallGamePorts();
  }
  void TearDown() override { engine.reset(); }

  /// A run of the whole game on a data folder holding these stored integers.
  void Launch(const std::string& storeInts) {
    engine.reset();
    std::ofstream(data.path() / "store.json") << R"({"ints": {)" << storeInts << "}}";
    engine = std::make_unique<Engine>(
        EngineConfig{INNERLINE_ASSETS_DIR, data.path(), RegisterGameTypes});
    engine->log().SetEcho(true, false);
    backend->MakeCurrent();
    ASSERT_NE(engine->scenes().LoadSceneImmediate(0, LoadSceneMode::Single), nullptr);
    Run(1);
  }
  void Run(int frames, const std::function<void(InputState&)>& input = {}) {
    for (int i = 0; i < frames; ++i) {
      engine->input().BeginFrame();
      if (input) input(engine->input());
      engine->Frame(1.0f / 60.0f);
    }
  }
  /// Runs frames until `done` holds, at most `limit` of them.
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Run(1);
    return done();
  }
  std::string ActiveScreen() const {
    GameObject* s = GameManager::Instance() ? GameManager::Instance()->ActiveScreen() : nullptr;
    return s ? s->name() : "none";
  }
  /// The laid-out node of the object at `path` below the screen ("PlayButton"); null if hidden.
  const UiNode* Node(const std::string& screen, const std::string& name) const {
    for (const UiNode& n : CanvasNodes())
      if (n.object->name() == name && Within(*n.object, screen)) return &n;
    return nullptr;
  }
  static bool Within(const GameObject& o, const std::string& screen) {
    for (const GameObject* p = &o; p; p = p->parent())
      if (p->name() == screen) return true;
    return false;
  }
  const std::vector<UiNode>& CanvasNodes() const {
    std::vector<Canvas*> canvases;
    Canvas::SortedCanvases(canvases);
    return canvases.at(0)->nodes();
  }
  /// Taps the centre of a laid-out object of the active screen through the pointer path.
  void Tap(const std::string& name) {
    const std::string screen = ActiveScreen();
    const UiNode* n = Node(screen, name);
    ASSERT_NE(n, nullptr) << "no " << name << " on " << screen;
    const Vector2 at = n->localToScreen.MultiplyPoint(n->localRect.center());
    Run(1, [&](InputState& in) { in.TouchDown(0, at); });
    Run(1, [&](InputState& in) { in.TouchUp(0, at); });
  }

  /// Draws the frame, keeps it as shots/screen-<name>-<phone>.png and checks every text and
  /// button of the active screen.
  void Shoot(const std::string& name) {
    SCOPED_TRACE(name + " at " + GetParam().name);
    backend->Render(engine->drawContext());
    int w = 0, h = 0;
    ASSERT_TRUE(backend->ReadPixels(pixels, w, h));
    ASSERT_EQ(w, GetParam().width);
    ASSERT_EQ(h, GetParam().height);
    fs::create_directories(INNERLINE_SHOTS_DIR);
    std::string error;
    const std::string file =
        std::string(INNERLINE_SHOTS_DIR) + "/screen-" + name + "-" + GetParam().name + ".png";
    EXPECT_TRUE(WritePng(file, w, h, pixels, error)) << error;
    CheckScreen(ActiveScreen());
  }

  Rgba At(int x, int yUp) const {
    const int row = GetParam().height - 1 - yUp;  // rows are stored from the top
    const uint8_t* p = &pixels[(static_cast<size_t>(row) * GetParam().width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  /// Pixels inside `r` (screen pixels, origin lower left) for which `match` holds.
  int Count(const Rect& r, const std::function<bool(Rgba)>& match) const {
    int n = 0;
    for (int y = static_cast<int>(std::ceil(r.y)); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(std::ceil(r.x)); x < static_cast<int>(r.x + r.width); ++x)
        if (x >= 0 && y >= 0 && x < GetParam().width && y < GetParam().height && match(At(x, y)))
          ++n;
    return n;
  }

  void CheckScreen(const std::string& screen) {
    int texts = 0, buttons = 0;
    for (const UiNode& n : CanvasNodes()) {
      if (!Within(*n.object, screen) || n.alpha < 0.99f) continue;
      const auto* text = dynamic_cast<const Text*>(n.graphic);
      const auto* button = n.object->GetComponent<Selectable>();
      if (!text && !button) continue;
      if (text && (text->text().empty() || text->color.a < 0.99f)) continue;  // faded handles
      const Vector2 a = n.localToScreen.MultiplyPoint(n.localRect.min());
      const Vector2 b = n.localToScreen.MultiplyPoint(n.localRect.max());
      const Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                   std::fabs(b.y - a.y)};
      const std::string what = n.object->name() + " of " + n.object->parent()->name();
      EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= GetParam().width + 0.5f &&
                  r.y + r.height <= GetParam().height + 0.5f)
          << what << " leaves the window";
      if (text) {
        // Glyph strokes in the text's own colour (a label on a button: over its artwork).
        const Color c = text->DrawColor(n);
        const Rgba want{static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
                        static_cast<int>(c.b * 255)};
        const int strokes = Count(r, [&](Rgba p) {
          return std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b) < 70;
        });
        EXPECT_GE(strokes, 15) << what << " \"" << text->text() << "\" shows no strokes";
        ++texts;
      } else if (n.graphic) {
        // The button's artwork: clearly brighter than the dimmed night behind it.
        const int lit = Count(r, [](Rgba p) { return p.r + p.g + p.b > 300; });
        EXPECT_GE(lit, static_cast<int>(r.width * r.height * 0.02f)) << what << " is not drawn";
        ++buttons;
      }
    }
    EXPECT_GT(texts, 0) << screen;
    EXPECT_GT(buttons, 0) << screen;
  }

  TempDir data;
  std::unique_ptr<SdlBackend> backend;
  std::unique_ptr<Engine> engine;
  std::vector<uint8_t> pixels;
};

TEST_P(ScreenShots, FromFirstLaunchToGameOver) {
  Launch("");
  ASSERT_EQ(ActiveScreen(), "PrivacyNotice");
  Run(30);
  Shoot("privacy");
  for (const char* toggle : {"AgreeToggle", "AgeToggle", "DataToggle"}) Tap(toggle);
  Tap("ContinueButton");
  ASSERT_EQ(ActiveScreen(), "MainMenu");
  Run(100);  // the level shows behind the menu and the logo animates
  Shoot("menu");
  Tap("PlayButton");
  ASSERT_EQ(ActiveScreen(), "TutorialNotice");
  Run(40);
  Shoot("tutorial");
  Tap("ContinueButton");
  ASSERT_EQ(ActiveScreen(), "none");
  // Nobody holds: the ball runs off its wall and dies; the game-over screen follows.
  ASSERT_TRUE(RunUntil([&] { return ActiveScreen() == "GameOver"; }, 60 * 20));
  Run(40);
  Shoot("gameover");
}

TEST_P(ScreenShots, LastLevelCompletedAndTheEndCard) {
  // Every level but the last playable one done: the menu offers that one. The build holds the
  // persistent scene, the levels and the placeholder.
  const int levels =
      static_cast<int>(
          nlohmann::json::parse(std::ifstream(std::string(INNERLINE_ASSETS_DIR) + "/build.json"))
              .at("scenes")
              .size()) -
      1;
  Launch(R"("PrivacyPolicyAccepted": 1, "LevelProgress": )" + std::to_string(levels - 2));
  ASSERT_TRUE(RunUntil([&] { return Level::Active() != nullptr; }, 60));
  Run(30);
  Tap("PlayButton");
  Run(30);  // the menu animates away
  ASSERT_EQ(ActiveScreen(), "none");
  GameManager::Instance()->OnLevelCompleted();  // as the ball reports one second after the goal
  ASSERT_EQ(ActiveScreen(), "LevelCompleted");
  Run(40);
  Shoot("completed");
  Tap("ContinueButton");
  ASSERT_EQ(ActiveScreen(), "EndCard");
  Run(40);
  Shoot("endcard");
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenShots, ::testing::ValuesIn(kPhones),
                         [](const ::testing::TestParamInfo<Phone>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
