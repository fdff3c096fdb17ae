#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "gameplay/level.h"
#include "platform/binding/view_model_holder.h"
#include "screens/ui_level_scroll_panel.h"
#include "support/game_assets.h"
#include "support/service_recorders.h"

namespace {

// [persistent, level 1, level 2, level 3, placeholder]: N = 4. The menu holds its view-model,
// the carousel and the logo animation.
class Menu : public ::testing::Test {
 protected:
  void TearDown() override { engine.reset(); }

  void Start(int progress) {
    std::ofstream(game.data / "store.json") << R"({"ints": {"LevelProgress": )" << progress << "}}";
    game.assets.Write("menu.json", R"({"name": "menu", "objects": [
      {"name": "MainMenu", "active": false, "components": [
        {"type": "ViewModelHolder", "viewModel": "MainMenuDataContext"},
        {"type": "MainMenu", "m_LevelScrollPanel": "#carousel", "m_LogoAnimation": "#logo"}],
       "children": [
        {"name": "Carousel", "id": "carousel", "components": [{"type": "UILevelScrollPanel"}]},
        {"name": "Logo", "id": "logo"}]}]})");
    engine = game.StartEngine();
    engine->log().SetEcho(true, false);
    services = std::make_unique<ServiceRecorders>(*engine);
    services->ads->initialized = true;
    Scene* scene = engine->scenes().LoadSceneFileImmediate("menu.json", LoadSceneMode::Single);
    ASSERT_NE(scene, nullptr);
    menuObject = scene->GetRootGameObjects().at(0);
    menu = menuObject->GetComponent<MainMenu>();
    panel = menuObject->FindInChildren("Carousel")->GetComponent<UILevelScrollPanel>();
    logo = menuObject->FindInChildren("Logo");
    viewModel = menuObject->GetComponent<ViewModelHolder>()->GetViewModel<MainMenuDataContext>();
    ASSERT_NE(viewModel, nullptr);
    // The sound-effect player and the music, kept across scenes as the game makes them.
    engine->CreateObject("SfxPlayer")->AddComponent<SoundEffects>();
    music = engine->CreateObject("Music")->AddComponent<MusicController>();
  }
  const std::vector<std::string>& played() const { return services->sfx->played; }
  /// A level shown behind the menu (Active while it exists; it does not start on its own).
  void ShowLevel() {
    auto* level = engine->CreateObject("Level")->AddComponent<Level>();
    level->SetEnabled(false);
  }
  /// `seconds` of frames of a quarter second (exact in binary, so timers meet their marks).
  /// Runs `seconds` of 1/60 s steps, a quarter of a second per frame.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.25f) engine->Frame(0.25);
  }
  /// One more step: sixty 1/60 s steps summed in single precision fall a hair short of a
  /// second, so a timer of whole seconds fires in the step after.
  void RunOneStep() { engine->Frame(1.0 / 60.0); }

  GameAssets game{5};
  std::unique_ptr<Engine> engine;
  std::unique_ptr<ServiceRecorders> services;
  MusicController* music = nullptr;
  GameObject* menuObject = nullptr;
  MainMenu* menu = nullptr;
  UILevelScrollPanel* panel = nullptr;
  GameObject* logo = nullptr;
  MainMenuDataContext* viewModel = nullptr;
};

TEST_F(Menu, ShowingItPutsTheCarouselOnTheSelectionAtOnceWithoutAClick) {
  Start(3);  // every playable level done: 4 levels visible
  viewModel->SetSelectedLevel(3);
  panel->scrollIndex = panel->scrollTo = 0.0f;
  logo->SetActive(true);
  menuObject->SetActive(true);
  EXPECT_EQ(panel->scrollIndex, 2.0f);
  EXPECT_EQ(panel->scrollTo, 2.0f);
  EXPECT_EQ(panel->minElementIdx, 0);
  EXPECT_EQ(panel->maxElementIdx, 3);
  EXPECT_FALSE(logo->activeSelf());
  Run(1.0f);
  EXPECT_EQ(viewModel->SelectedLevel(), 3);
  EXPECT_EQ(played(), std::vector<std::string>{});
}

TEST_F(Menu, TheLogoAnimatesOnceALevelHasBeenShownForTheDelay) {
  Start(0);
  menuObject->SetActive(true);
  Run(2.0f);  // no level behind the menu yet: the timer does not run
  EXPECT_FALSE(logo->activeSelf());
  EXPECT_EQ(menu->logoAnimationTimer(), 0.0f);
  ShowLevel();
  services->ads->showing = true;  // nor while an advert covers the screen
  Run(2.0f);
  EXPECT_FALSE(logo->activeSelf());
  services->ads->showing = false;
  Run(0.75f);
  EXPECT_FALSE(logo->activeSelf());
  Run(0.25f);
  RunOneStep();
  EXPECT_TRUE(logo->activeSelf());
  // Showing the menu again hides it until the delay has passed anew.
  menuObject->SetActive(false);
  menuObject->SetActive(true);
  EXPECT_FALSE(logo->activeSelf());
}

TEST_F(Menu, TheAccentPlaysOnItsIntervalOnlyWhileTheMusicIsAudible) {
  Start(0);
  menuObject->SetActive(true);
  music->SetMusicMuted(true);
  // The first interval passes in silence, and the timer starts over.
  Run(3.75f);
  float before = menu->loopAccentTimer();
  for (int i = 0; i < 60 && menu->loopAccentTimer() >= before; ++i) {
    before = menu->loopAccentTimer();
    RunOneStep();
  }
  ASSERT_LT(menu->loopAccentTimer(), before) << "the timer started over";
  EXPECT_EQ(played(), std::vector<std::string>{});
  music->SetMusicMuted(false);
  Run(3.75f);
  EXPECT_EQ(played(), std::vector<std::string>{});
  Run(0.25f);
  RunOneStep();
  EXPECT_EQ(played(), std::vector<std::string>{"LoopAccent"});
  Run(4.0f);
  RunOneStep();
  EXPECT_EQ(played(), (std::vector<std::string>{"LoopAccent", "LoopAccent"}));
}

TEST_F(Menu, TheElementUnderTheCentreBecomesTheSelectionWithOneClick) {
  Start(3);
  menuObject->SetActive(true);
  ASSERT_EQ(viewModel->SelectedLevel(), 1);
  panel->BeginDrag();  // the target stays where the finger puts it
  panel->scrollIndex = panel->scrollTo = 1.6f;
  Run(0.5f);
  EXPECT_EQ(viewModel->SelectedLevel(), 3);
  EXPECT_EQ(played(), std::vector<std::string>{"LevelSelected"});
  panel->scrollIndex = panel->scrollTo = 2.5f;  // halves to the even neighbour: still 3
  Run(0.5f);
  EXPECT_EQ(played(), std::vector<std::string>{"LevelSelected"});
}

// Range 0 to 3: a drag resting half an element past the end rounds to 4 (level 5), beyond the
// unlocked levels. The selection stays on level 4 and clicks once, not on every frame.
TEST_F(Menu, ADragRestingPastTheLastLevelClicksOnce) {
  Start(3);
  menuObject->SetActive(true);
  panel->BeginDrag();
  panel->Drag(-10000.0f, 1.0f);
  ASSERT_EQ(panel->scrollIndex, 3.5f);
  Run(2.0f);
  EXPECT_EQ(viewModel->SelectedLevel(), 4);
  EXPECT_EQ(played(), std::vector<std::string>{"LevelSelected"});
}

}  // namespace
