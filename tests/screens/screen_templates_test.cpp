// The screens of the screen list and the fade overlay as authored: each template builds without
// errors under a canvas like the persistent scene's, binds every path it names, and at phone sizes
// keeps its texts and buttons inside the window with every button big enough for a thumb.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/binding/view_model_holder.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/scene/assets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "screens/privacy_notice.h"
#include "screens/screen_list.h"
#include "support/param_name.h"

namespace {

struct TemplateCase {
  std::string name;          // the screen's name in the screen list
  std::string templateName;  // assets/prefabs/<templateName>.json
};

void PrintTo(const TemplateCase& c, std::ostream* os) {
  *os << c.name;
}

// Phones in portrait: 9:16 and 3:4, at the size of a small phone in CSS pixels.
constexpr int kSizes[][2] = {{360, 640}, {480, 640}};
constexpr float kThumb = 44.0f;  // CSS px: the least height and width of anything pressed

class ScreenTemplate : public ::testing::TestWithParam<TemplateCase> {
 protected:
  void SetUp() override {
    engine = std::make_unique<Engine>(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
    engine->log().SetEcho(true, false);
    ASSERT_NE(engine->scenes().LoadSceneImmediate(0, LoadSceneMode::Single), nullptr);
    canvasObject = engine->CreateObject("ScreensCanvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvas->referenceResolution = {720, 1280};
    canvas->sortingOrder = 100;
    std::shared_ptr<const Prefab> prefab = engine->assets().GetPrefab(GetParam().templateName);
    ASSERT_NE(prefab, nullptr) << "no template " << GetParam().templateName;
    screen = engine->Instantiate(*prefab, Vector3(), 0.0f, canvasObject);
    ASSERT_NE(screen, nullptr);
    screen->SetActive(true);
    if (auto* holder = screen->GetComponent<ViewModelHolder>(); holder && !holder->viewModel())
      holder->SetViewModel(std::make_shared<PrivacyNoticeDataContext>());
  }

  /// Lays the canvas out for a window and runs a frame so that bindings and animations apply.
  void LayOut(int width, int height) {
    Screen::SetSize(width, height);
    for (int i = 0; i < 40; ++i) {  // long enough for every show animation to settle
      engine->input().BeginFrame();
      engine->Frame(1.0f / 60.0f);
    }
    canvas->Layout(width, height);
  }

  std::unique_ptr<Engine> engine;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  GameObject* screen = nullptr;
};

/// The screen rectangle (pixels, origin lower left) of a laid-out node.
Rect ScreenRect(const UiNode& n) {
  const Vector2 a = n.localToScreen.MultiplyPoint(n.localRect.min());
  const Vector2 b = n.localToScreen.MultiplyPoint(n.localRect.max());
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool Overlap(const Rect& a, const Rect& b) {
  constexpr float kTouch = 0.5f;  // rectangles that only touch do not overlap
  return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width &&
         a.y + kTouch < b.y + b.height && b.y + kTouch < a.y + a.height;
}

bool IsWithin(const GameObject& object, const GameObject& ancestor) {
  for (const GameObject* o = object.parent(); o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

TEST_P(ScreenTemplate, BuildsAndBindsWithoutErrors) {
  LayOut(360, 640);
  EXPECT_EQ(engine->log().Errors(), std::vector<std::string>{});
  // The game manager's requests reach a screen's unit by this name.
  EXPECT_EQ(screen->name(), GetParam().name) << "the template's root is named as its list entry";
}

TEST_P(ScreenTemplate, TextsAndButtonsFitThePhoneAndButtonsFitAThumb) {
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    LayOut(size[0], size[1]);
    std::vector<const UiNode*> shown;
    for (const UiNode& n : canvas->nodes()) {
      const bool isText = dynamic_cast<Text*>(n.graphic) != nullptr;
      const auto* button = n.object->GetComponent<Selectable>();
      // Carousel handles move and fade by design; what is shown of them is the carousel's.
      if ((!isText && !button) || n.alpha <= 0.0f) continue;
      if (n.object->parent() && n.object->parent()->name() == "Carousel") continue;
      if (n.object->name() == "Number") continue;
      const Rect r = ScreenRect(n);
      const std::string what =
          n.object->name() + " (" + (n.object->parent() ? n.object->parent()->name() : "") + ")";
      EXPECT_GE(r.x, -0.5f) << what;
      EXPECT_GE(r.y, -0.5f) << what;
      EXPECT_LE(r.x + r.width, size[0] + 0.5f) << what;
      EXPECT_LE(r.y + r.height, size[1] + 0.5f) << what;
      if (button) {
        EXPECT_GE(r.height, kThumb) << what;
        EXPECT_GE(r.width, kThumb) << what;
      }
      shown.push_back(&n);
    }
    // Nothing shown covers anything else, except what it holds (a button's label).
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        if (IsWithin(*shown[j]->object, *shown[i]->object)) continue;
        EXPECT_FALSE(Overlap(ScreenRect(*shown[i]), ScreenRect(*shown[j])))
            << shown[i]->object->name() << " and " << shown[j]->object->name();
      }
    if (GetParam().name != "FadeToBlack") {
      EXPECT_FALSE(shown.empty());
    }
  }
}

// Every screen of the screen list, so that a new screen is checked as soon as it is listed.
std::vector<TemplateCase> ListedScreens() {
  std::vector<TemplateCase> cases;
  for (const ScreenEntry& screen : ScreenList())
    cases.push_back({screen.name, screen.templateName});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTemplate, ::testing::ValuesIn(ListedScreens()),
                         test::ParamName());

}  // namespace
