#include <gtest/gtest.h>

#include <string>

#include "platform/ui/rect_transform.h"
#include "ui/ui_world.h"

namespace {

constexpr int kScreens[3][2] = {{720, 1280}, {768, 1024}, {640, 1280}};  // 9:16, 3:4, 1:2

}  // namespace

// Rectangles under a 720×1280 canvas fitted to the width: at 9:16 one canvas unit is a pixel
// and the canvas is 1280 tall; at 3:4 (768×1024) a unit is 16/15 px and the canvas 960 tall; at
// 1:2 (640×1280) a unit is 8/9 px and the canvas 1440 tall. Each case gives its rectangle in
// canvas units as (x, y, width, height) with y either from the bottom or, for rectangles
// anchored to the top, as the distance of the rectangle's bottom below the top.
TEST(CanvasLayout, RectanglesLandWhereTheirAnchorsPutThem) {
  struct Case {
    const char* name;
    std::string rect;
    std::string extra;  // more object fields
    float x, w, h;
    float y;  // from the bottom, or below the top when fromTop
    bool fromTop;
    bool centred;  // y is the distance of the rectangle's centre below the canvas's middle
  };
  const Case cases[] = {
      {"Centred", R"("sizeDelta": [200, 100])", "", 260, 200, 100, -50, false, true},
      {"TopBar",
       R"("anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 120])", "",
       0, 720, 120, 120, true, false},
      {"BottomLeft",
       R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [20, 20], "sizeDelta": [100, 50])",
       "", 20, 100, 50, 20, false, false},
      {"TopRight",
       R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-10, -10], "sizeDelta": [80, 80])",
       "", 630, 80, 80, 90, true, false},
      {"Scaled", R"("sizeDelta": [100, 100])", R"("scale": [2, 2])", 260, 200, 200, -100, false,
       true},
      {"ScaledAboutPivot",
       R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100])",
       R"("scale": [0.5, 0.5])", 0, 50, 50, 0, false, false},
  };
  std::string objects;
  for (const Case& c : cases)
    objects += ", " + UiObject(c.name, c.rect, "", c.extra.empty() ? "" : c.extra);
  // A stretched panel with 20-unit margins and a child anchored to its bottom centre.
  objects +=
      ", " +
      UiObject(
          "Panel", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40])", "",
          R"("children": [)" +
              UiObject(
                  "Child",
                  R"("anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 10], "sizeDelta": [100, 40])") +
              "]");
  UiWorld world;
  world.Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
                 "children": [)" +
             objects.substr(2) + "]}");

  for (const auto& screen : kScreens) {
    world.Layout(screen[0], screen[1]);
    const float s = static_cast<float>(screen[0]) / 720.0f;
    const float H = static_cast<float>(screen[1]) / s;
    auto check = [&](const std::string& path, Rect expected) {
      SCOPED_TRACE(path + " at " + std::to_string(screen[0]) + "x" + std::to_string(screen[1]));
      auto* rt = world.Find("Canvas/" + path)->GetComponent<RectTransform>();
      const Vector2 lo = rt->ScreenPoint({0, 0}), hi = rt->ScreenPoint({1, 1});
      EXPECT_NEAR(lo.x, expected.x * s, 1e-3);
      EXPECT_NEAR(lo.y, expected.y * s, 1e-3);
      EXPECT_NEAR(hi.x - lo.x, expected.width * s, 1e-3);
      EXPECT_NEAR(hi.y - lo.y, expected.height * s, 1e-3);
    };
    for (const Case& c : cases) {
      const float y = c.centred ? H * 0.5f + c.y : c.fromTop ? H - c.y : c.y;
      check(c.name, {c.x, y, c.w, c.h});
    }
    check("Panel", {20, 20, 680, H - 40});
    check("Panel/Child", {310, 30, 100, 40});
    auto* canvas = world.Find("Canvas")->GetComponent<Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-6);
    EXPECT_NEAR(canvas->size().y, H, 1e-3);
  }
}

TEST(CanvasLayout, MatchingTheHeightFitsTheReferenceHeight) {
  // 1280 units tall whatever the width; halfway between, the scale is the geometric mean.
  EXPECT_NEAR(Canvas::ScaleFor({720, 1280}, 1.0f, 768, 1024), 0.8f, 1e-6);
  EXPECT_NEAR(Canvas::ScaleFor({720, 1280}, 0.5f, 768, 1024), std::sqrt(0.8f * 768.0f / 720.0f),
              1e-6);
  EXPECT_NEAR(Canvas::ScaleFor({720, 1280}, 0.0f, 768, 1024), 768.0f / 720.0f, 1e-6);
}

TEST(CanvasLayout, AnObjectWithoutARectangleCoversItsParents) {
  UiWorld world;
  world.Load(
      R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Group", "children": [)" +
      UiObject(
          "Box",
          R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [50, 50])") +
      "]}]}");
  world.Layout(720, 1280);
  auto* box = world.Find("Canvas/Group/Box")->GetComponent<RectTransform>();
  EXPECT_NEAR(box->ScreenPoint({1, 1}).x, 720, 1e-3);
  EXPECT_NEAR(box->ScreenPoint({1, 1}).y, 1280, 1e-3);
}
