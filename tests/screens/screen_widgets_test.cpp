// The small behaviours the screens share, on a real canvas driven through the UI's pointer
// input: button sounds, the back key pressing a screen's button, and the fade overlay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/sound_effects.h"
#include "platform/binding/view_model.h"
#include "platform/binding/view_model_holder.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_input.h"
#include "screens/fade_to_black.h"
#include "screens/global_back_key_handler.h"
#include "screens/ui_level_scroll_panel.h"
#include "support/service_recorders.h"
#include "ui/ui_world.h"

void RegisterGameTypes(ComponentRegistry& registry);

namespace {

constexpr int kWidth = 720, kHeight = 1280;  // one canvas unit per pixel

/// A screen's view-model whose back command counts its runs.
class CountingModel : public ViewModel {
 public:
  CountingModel() {
    AddCommand("BackToMenuBtnClick", [this] { ++backPresses; });
  }
  int backPresses = 0;
};

class Screens : public ::testing::Test {
 protected:
  /// One frame; `touch` puts finger 0 down ("down") or lifts it ("up") at the screen's centre.
  void Frame(const std::string& touch = "", bool backKey = false) {
    InputState& input = world.engine.input();
    input.BeginFrame();
    const Vector2 centre{kWidth / 2.0f, kHeight / 2.0f};
    if (touch == "down") input.TouchDown(0, centre);
    if (touch == "up") input.TouchUp(0, centre);
    if (backKey) input.KeyDown(KeyCode::Escape);
    world.engine.Frame(1.0f / 60.0f);
    if (backKey) input.KeyUp(KeyCode::Escape);
  }
  void Tap() {
    Frame("down");
    Frame("up");
  }
  /// A canvas holding `screen` (one object description), the global back-key handler and the
  /// sound-effect player.
  void Load(const std::string& screen) {
    Screen::SetSize(kWidth, kHeight);
    world.Load(R"({"name": "Back", "components": [{"type": "GlobalBackKeyHandler"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
       "children": [)" +
               screen + "]}");
    if (!SoundEffects::Instance()) {  // made once and kept, as the game does
      GameObject* sfx = world.engine.CreateObject("SfxPlayer");
      sfx->AddComponent<SoundEffects>();
      world.engine.DontDestroyOnLoad(sfx);
    }
  }

  UiWorld world{RegisterGameTypes};
  ServiceRecorders services{world.engine};  // the engine's own input step routes the touches
};

/// A centred 400 x 200 button with the given extra components (after Image and Button).
std::string ButtonObject(const std::string& button, const std::string& more) {
  return UiObject(
      "Button", R"("sizeDelta": [400, 200])",
      R"({"type": "Image"}, {"type": "Button")" + button + "}" + (more.empty() ? "" : ", " + more));
}

TEST_F(Screens, ButtonSoundsPlayOnPressAndClickUnlessTheButtonCannotBePressed) {
  struct Case {
    const char* name;
    std::string button;  // extra Button fields
    std::string sound;   // the UIButtonSound component
    std::vector<std::string> played;
  };
  const Case cases[] = {
      {"default", "", R"({"type": "UIButtonSound"})", {"Button"}},
      {"click only",
       "",
       R"({"type": "UIButtonSound", "m_PointerDownSfx": "", "m_ClickSfx": "Go"})",
       {"Go"}},
      {"both", "", R"({"type": "UIButtonSound", "m_ClickSfx": "Go"})", {"Button", "Go"}},
      {"not interactable",
       R"(, "interactable": false)",
       R"({"type": "UIButtonSound", "m_ClickSfx": "Go"})",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(ButtonObject(c.button, c.sound));
    services.sfx->played.clear();
    Tap();
    EXPECT_EQ(services.sfx->played, c.played);
  }
}

TEST_F(Screens, AnObjectWithoutASelectableAlwaysSounds) {
  Load(UiObject("Badge", R"("sizeDelta": [400, 200])",
                R"({"type": "Image"}, {"type": "UIButtonSound"})"));
  Tap();
  EXPECT_EQ(services.sfx->played, std::vector<std::string>{"Button"});
}

TEST_F(Screens, TheBackKeyPressesTheShowingScreensButtonSilentlyAndKeepsTheGameInFront) {
  Load(UiObject("Screen", R"("anchorMin": [0, 0], "anchorMax": [1, 1])",
                R"({"type": "ViewModelHolder"})",
                R"("children": [)" +
                    ButtonObject(R"(, "command": "BackToMenuBtnClick", "interactable": false)",
                                 R"({"type": "UIButtonSound"}, {"type": "UIBackKeyHandler"})") +
                    "]"));
  auto model = std::make_shared<CountingModel>();
  world.Find("Canvas/Screen")->GetComponent<ViewModelHolder>()->SetViewModel(model);
  Frame("", true);
  // Pressed although not interactable, as a tap would run it, without pointer events.
  EXPECT_EQ(model->backPresses, 1);
  EXPECT_EQ(services.sfx->played, std::vector<std::string>{});
  EXPECT_EQ(services.host->movedToBack, 0);
  // Once the screen is hidden the key is nobody's: the game goes to the background.
  world.Find("Canvas/Screen")->SetActive(false);
  Frame("", true);
  EXPECT_EQ(model->backPresses, 1);
  EXPECT_EQ(services.host->movedToBack, 1);
}

TEST_F(Screens, ABackKeyHandlerWithoutAButtonOnlyClaimsTheKey) {
  Load(UiObject("Screen", "", R"({"type": "UIBackKeyHandler"})"));
  Frame("", true);
  EXPECT_EQ(services.host->movedToBack, 0);
  EXPECT_TRUE(services.journal->empty());
}

// The carousel on a canvas of one unit per pixel: a 720-wide strip with five handles, each a
// disc with its level number.
class CarouselOnCanvas : public Screens {
 protected:
  void SetUp() override {
    std::string handles;
    for (int i = 0; i < 5; ++i)
      handles += std::string(i ? ", " : "") +
                 UiObject("Handle", R"("sizeDelta": [400, 400])", R"({"type": "Image"})",
                          R"("children": [)" +
                              UiObject("Number", R"("anchorMin": [0, 0], "anchorMax": [1, 1])",
                                       R"({"type": "Text", "color": [0, 0, 0, 1]})") +
                              "]");
    Load(UiObject("Carousel",
                  R"("anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 240])",
                  R"({"type": "Image", "color": [0, 0, 0, 0]},
                     {"type": "UILevelScrollPanel", "spacing": 160, "visibleWidth": 512,
                      "scrollIndex": 3, "scrollTo": 3})",
                  R"("children": [)" + handles + "]"));
    panel = world.Find("Canvas/Carousel")->GetComponent<UILevelScrollPanel>();
    Frame();
  }
  void Touch(const char* phase, float dx) {
    InputState& input = world.engine.input();
    input.BeginFrame();
    const Vector2 at{kWidth / 2.0f + dx, kHeight / 2.0f};
    if (std::string(phase) == "down") input.TouchDown(0, at);
    if (std::string(phase) == "move") input.TouchMove(0, at);
    if (std::string(phase) == "up") input.TouchUp(0, at);
    world.engine.Frame(1.0f / 60.0f);
  }
  void Settle() {
    for (int i = 0; i < 120; ++i) Frame();
  }
  /// The number on the middle one of the five handles.
  std::string CentreNumber() {
    return world.Find("Canvas/Carousel")->GetChild(2)->GetChild(0)->GetComponent<Text>()->text();
  }

  UILevelScrollPanel* panel = nullptr;
};

TEST_F(CarouselOnCanvas, AFingerDraggedRightByTwoSpacingsGoesTwoLevelsDown) {
  Touch("down", 0);
  for (float dx = 40; dx <= 320; dx += 40) Touch("move", dx);
  EXPECT_TRUE(panel->dragging());
  EXPECT_NEAR(panel->scrollTo, 1.0f, 1e-4f);
  Touch("up", 320);
  EXPECT_FALSE(panel->dragging());
  Settle();
  EXPECT_EQ(panel->scrollIndex, 1.0f);
  EXPECT_EQ(CentreNumber(), "2");
}

TEST_F(CarouselOnCanvas, ATapOnTheHandleRightOfTheCentreSelectsTheNextLevel) {
  Touch("down", 160);
  Touch("up", 160);
  Settle();
  EXPECT_EQ(panel->scrollIndex, 4.0f);
  EXPECT_EQ(CentreNumber(), "5");
}

// The overlay: a black image whose default clip fades it in over 0.25 s and whose "Hide" clip
// fades it out again; each ends by calling the overlay.
class Fade : public Screens {
 protected:
  void SetUp() override {
    Load(UiObject("Fade", R"("anchorMin": [0, 0], "anchorMax": [1, 1])",
                  R"({"type": "Image", "color": [0, 0, 0, 1]}, {"type": "FadeToBlack"},
                     {"type": "Animation", "defaultClip": "ToBlack", "clips": [
                       {"name": "ToBlack", "onEnd": "OnFadeComplete", "tracks": [{"property": "alpha",
                         "keys": [{"time": 0, "value": 0}, {"time": 0.25, "value": 1}]}]},
                       {"name": "Hide", "trigger": "Hide", "onEnd": "OnHideComplete", "tracks": [
                         {"property": "alpha",
                          "keys": [{"time": 0, "value": 1}, {"time": 0.25, "value": 0}]}]}]})",
                  R"("active": false)"));
    overlay = world.Find("Canvas/Fade");
    fade = overlay->GetComponent<FadeToBlack>();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  GameObject* overlay = nullptr;
  FadeToBlack* fade = nullptr;
  std::vector<std::string> ran;
};

TEST_F(Fade, ALaterStartBeforeBlackReplacesTheCallbackWhichRunsOnce) {
  fade->StartFading([this] { ran.push_back("a"); });
  Run(5);
  fade->StartFading([this] { ran.push_back("b"); });
  Run(30);
  EXPECT_EQ(ran, std::vector<std::string>{"b"});
  EXPECT_TRUE(overlay->activeSelf());  // black until asked to clear
  fade->OnFadeComplete();              // a stray end event runs nothing
  EXPECT_EQ(ran, std::vector<std::string>{"b"});
  fade->Hide();
  Run(30);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(Fade, HideOnAClearOverlayDoesNothingAndALaterFadeStillWorks) {
  fade->Hide();
  Run(2);
  EXPECT_FALSE(overlay->activeSelf());
  fade->StartFading([this] { ran.push_back("a"); });
  Run(30);
  EXPECT_EQ(ran, std::vector<std::string>{"a"});
}

TEST_F(Fade, AFadeAskedForWhileClearingStillReportsBlack) {
  fade->StartFading([this] { ran.push_back("a"); });
  Run(30);
  fade->Hide();
  Run(5);
  fade->StartFading([this] { ran.push_back("b"); });
  Run(30);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(Fade, WithoutAnimationsHideLeavesTheOverlayAsItIs) {
  Load(UiObject("Plain", "", R"({"type": "Image"}, {"type": "FadeToBlack"})"));
  GameObject* plain = world.Find("Canvas/Plain");
  plain->GetComponent<FadeToBlack>()->Hide();
  Run(2);
  EXPECT_TRUE(plain->activeSelf());
}

}  // namespace
