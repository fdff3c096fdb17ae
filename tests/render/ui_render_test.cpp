// The UI drawn on a real GLES context: the widgets test screen
// (tests/render/scenes/ui_widgets.json) at 360×640 pixels, one canvas unit per pixel, checked by
// pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/render/png.h"
#include "platform/render/render.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/offscreen_backend.h"

namespace {

constexpr int kWidth = 360, kHeight = 640;

struct Px {
  int r, g, b;
};

class UiPixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    msBackend = CreateOffscreenBackend(kWidth, kHeight, msSkip).release();
  }
  static void TearDownTestSuite() {
    delete msBackend;
    msBackend = nullptr;
  }

  void SetUp() override {
    if (!msBackend) GTEST_SKIP() << "no GL context can be created here: " << msSkip;
    msBackend->MakeCurrent();
    EngineConfig config;
    config.registerTypes = RegisterGameTypes;
    engine = std::make_unique<Engine>(config);
    Screen::SetSize(kWidth, kHeight);
    ASSERT_NE(engine->scenes().LoadSceneFileImmediate("tests/render/scenes/ui_widgets.json",
                                                      LoadSceneMode::Single),
              nullptr);
    // Four coloured quadrants of 2×2 texels: red, green above; blue, white below.
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = 4;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool top = y < 2, left = x < 2;
        const uint8_t r = top == left || (!top && !left) ? 255 : 0;
        const uint8_t g = (top && !left) || (!top && !left) ? 255 : 0;
        const uint8_t b = !top ? 255 : 0;
        picture->rgba.insert(picture->rgba.end(), {r, g, b, 255});
      }
    picture->id = 999001;
    Find("Picture")->GetComponent<Image>()->picture = picture;
    // Lay out, then press the middle button with a finger held on it.
    engine->Frame(1.0f / 60.0f);
    const Vector2 pressed =
        Find("Pressed")->GetComponent<RectTransform>()->ScreenPoint({0.5f, 0.5f});
    engine->input().BeginFrame();
    engine->input().TouchDown(0, pressed);
    engine->Frame(1.0f / 60.0f);
    engine->input().BeginFrame();
    engine->Frame(1.0f / 60.0f);
    msBackend->Render(engine->drawContext());
    ASSERT_TRUE(msBackend->ReadPixels(pixels, width, height));
    ASSERT_EQ(width, kWidth);
    if (const char* out = std::getenv("INNERLINE_UI_SHOT")) {
      std::string error;
      WritePng(out, width, height, pixels, error);
    }
  }
  void TearDown() override { engine.reset(); }

  GameObject* Find(const std::string& name) {
    return engine->scenes().loadedScenes()[0]->GetRootGameObjects()[0]->FindInChildren(name);
  }
  /// The pixel at canvas point (x, y), y up from the bottom.
  Px At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  /// The pixel at a fraction of a named object's rectangle.
  Px AtObject(const std::string& name, Vector2 fraction) {
    const Vector2 p = Find(name)->GetComponent<RectTransform>()->ScreenPoint(fraction);
    return At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  /// Over a named text's rectangle: pixels drawn at all, and of those the share at full colour.
  void Coverage(const std::string& name, Px colour, int& drawn, float& fullShare) {
    auto* rt = Find(name)->GetComponent<RectTransform>();
    const Vector2 lo = rt->ScreenPoint({0, 0}), hi = rt->ScreenPoint({1, 1});
    drawn = 0;
    int full = 0;
    const float target = static_cast<float>(colour.r + colour.g + colour.b);
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
      for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
        const Px p = At(x, y);
        const float f = static_cast<float>(p.r + p.g + p.b) / target;
        if (f > 0.1f) ++drawn;
        if (f > 0.9f) ++full;
      }
    fullShare = drawn ? static_cast<float>(full) / static_cast<float>(drawn) : 0.0f;
  }

  static inline SdlBackend* msBackend = nullptr;
  static inline std::string msSkip;
  std::unique_ptr<Engine> engine;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

void ExpectColour(Px got, Px want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 3) << what;
  EXPECT_NEAR(got.g, want.g, 3) << what;
  EXPECT_NEAR(got.b, want.b, 3) << what;
}

}  // namespace

TEST_F(UiPixels, TextStrokesAreCrispAtBothSizes) {
  int drawn = 0;
  float full = 0;
  Coverage("Title", {255, 235, 4}, drawn, full);
  RecordProperty("title_full_share", std::to_string(full));
  EXPECT_GT(drawn, 2000);  // six capitals 64 units tall
  EXPECT_GT(full, 0.6f) << "most stroke pixels of large text are fully covered";
  Coverage("Small", {255, 255, 255}, drawn, full);
  RecordProperty("small_full_share", std::to_string(full));
  EXPECT_GT(drawn, 400);
  EXPECT_GT(full, 0.3f) << "small text still has solid stroke cores: " << full;
  // Where "LEVEL 7" has no glyph (the gap before the 7, above the letters) it stays black.
  ExpectColour(AtObject("Title", {0.5f, 0.97f}), {0, 0, 0}, "above the letters");
  // The stem of the L: its colour as authored.
  bool stem = false;
  auto* rt = Find("Title")->GetComponent<RectTransform>();
  const Vector2 mid = rt->ScreenPoint({0, 0.5f});
  for (int x = static_cast<int>(mid.x); x < kWidth / 2 && !stem; ++x) {
    const Px p = At(x, static_cast<int>(mid.y));
    stem = std::abs(p.r - 255) <= 2 && std::abs(p.g - 235) <= 2 && std::abs(p.b - 4) <= 2;
  }
  EXPECT_TRUE(stem) << "a pixel of exactly #ffeb04 along the title's middle row";
}

TEST_F(UiPixels, ButtonsShowTheirStatesTints) {
  // #00e5ff; pressed ×0.78; disabled ×0.78 at half alpha over black. Sampled clear of labels.
  ExpectColour(AtObject("Normal", {0.1f, 0.5f}), {0, 229, 255}, "normal");
  ExpectColour(AtObject("Pressed", {0.1f, 0.5f}), {0, 179, 199}, "pressed");
  ExpectColour(AtObject("Disabled", {0.1f, 0.5f}), {0, 89, 99}, "disabled");
  // The label's dark text is drawn over the normal button.
  int dark = 0;
  auto* rt = Find("Normal")->GetComponent<RectTransform>();
  for (int x = static_cast<int>(rt->ScreenPoint({0.3f, 0.5f}).x);
       x < static_cast<int>(rt->ScreenPoint({0.7f, 0.5f}).x); ++x)
    if (At(x, static_cast<int>(rt->ScreenPoint({0.5f, 0.5f}).y)).g < 60) ++dark;
  EXPECT_GT(dark, 8);
}

TEST_F(UiPixels, RoundedRectanglesAndOutlines) {
  // The buttons' corners are cut by a radius of 30: the very corner is background, a point
  // 30 units in along the diagonal of the rounding is inside.
  ExpectColour(AtObject("Normal", {0.005f, 0.02f}), {0, 0, 0}, "a rounded-off corner");
  ExpectColour(AtObject("Normal", {0.5f, 0.05f}), {0, 229, 255}, "the middle of the bottom edge");
  // The frame is a 4-unit outline: its edge band is coloured, its middle is not.
  ExpectColour(AtObject("Frame", {0.5f, 0.985f}), {255, 43, 214}, "the outline's top band");
  ExpectColour(AtObject("Frame", {0.5f, 0.85f}), {0, 0, 0}, "inside the outline");
}

TEST_F(UiPixels, TogglesShowTheirCheckmarkOnlyWhenOn) {
  ExpectColour(AtObject("ToggleOn", {0.5f, 0.5f}), {255, 43, 214}, "on: the checkmark");
  ExpectColour(AtObject("ToggleOff", {0.5f, 0.5f}), {0, 0, 0}, "off: the ring's hole");
  ExpectColour(AtObject("ToggleOff", {0.5f, 0.95f}), {255, 226, 122}, "the ring");
}

TEST_F(UiPixels, PicturesAreUprightAndUntinted) {
  ExpectColour(AtObject("Picture", {0.25f, 0.75f}), {255, 0, 0}, "top left");
  ExpectColour(AtObject("Picture", {0.75f, 0.75f}), {0, 255, 0}, "top right");
  ExpectColour(AtObject("Picture", {0.25f, 0.25f}), {0, 0, 255}, "bottom left");
  ExpectColour(AtObject("Picture", {0.75f, 0.25f}), {255, 255, 255}, "bottom right");
}
