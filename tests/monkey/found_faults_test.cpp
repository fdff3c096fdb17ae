// Faults the monkey found, each played again on the shipped game through the app's frame loop
// and scripted input, as the monkey plays: touches at window fractions, one frame at a time.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/game_app.h"
#include "app/input_script.h"
#include "app/options.h"
#include "flow/game_manager.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/binding/view_model_holder.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui_input.h"
#include "screens/game_over.h"
#include "screens/main_menu.h"
#include "support/temp_dir.h"

namespace {

/// The whole game on a store of `ints`, played frame by frame.
class Game {
 public:
  explicit Game(const std::string& ints) {
    std::ofstream(data / "store.json") << R"({"ints": )" << ints << "}";
    Options o;
    o.headless = true;
    o.input = "test";
    o.dataDir = data.path().string();
    app = std::make_unique<GameApp>(o);
    app->SetInputScript(script);
    EXPECT_EQ(app->Start(std::make_unique<HeadlessBackend>(o.dt, nullptr)), 0);
  }
  /// One frame with the touch `phase` ("down", "move", "up"; empty: none) at a window fraction.
  void Frame(const std::string& phase = "", Vector2 at = {}) {
    std::string text, error;
    if (!phase.empty())
      text = R"({"frame":)" + std::to_string(app->frames() + 1) + R"(,"touch":")" + phase +
             R"(","x":)" + std::to_string(at.x) + R"(,"y":)" + std::to_string(at.y) + "}";
    ASSERT_TRUE(script->Parse(text, error)) << error;
    app->Tick();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  /// The window fraction (origin top left) at the centre of a shown UI object.
  Vector2 Centre(const std::string& path) {
    Vector2 p;
    std::string why;
    EXPECT_TRUE(app->engine().uiInput().LocateTap(path, Screen::width(), Screen::height(), p, why))
        << why;
    return {p.x / static_cast<float>(Screen::width()),
            1.0f - p.y / static_cast<float>(Screen::height())};
  }
  template <class T>
  T& ViewModel(GameObject* screen) {
    return *screen->GetComponent<ViewModelHolder>()->GetViewModel<T>();
  }

  TempDir data;
  std::shared_ptr<InputScript> script = std::make_shared<InputScript>();
  std::unique_ptr<GameApp> app;
};

}  // namespace

// Play starts and the menu animates away; a drag on its carousel meanwhile, with the ball dying
// at once, used to select and load another level under the attempt: game over then named that
// level and Retry played it.
TEST(FoundFaults, TheCarouselTakesNoDragWhileTheMenuHides) {
  Game game(R"({"PrivacyPolicyAccepted": 1, "LevelProgress": 2})");
  game.Frames(60);
  GameManager& gm = *GameManager::Instance();
  ASSERT_EQ(gm.selectedLevelIdx(), 2);
  const Vector2 play = game.Centre("Canvas/MainMenu/Bottom/PlayButton");
  const Vector2 carousel = game.Centre("Canvas/MainMenu/Bottom/Carousel");
  game.Frame("down", play);
  game.Frame("up", play);
  ASSERT_NE(Player::Active(), nullptr);
  Player::Active()->Die();
  game.Frame("down", carousel);
  for (int i = 1; i <= 6; ++i) game.Frame("move", {carousel.x + 0.05f * i, carousel.y});
  game.Frame("up", {carousel.x + 0.3f, carousel.y});
  game.Frames(150);

  ASSERT_NE(gm.ActiveScreen(), nullptr);
  EXPECT_EQ(gm.ActiveScreen()->name(), "GameOver");
  EXPECT_EQ(game.ViewModel<GameOverDataContext>(gm.m_GameOverMenu).CurrentLevel(), 3);
  ASSERT_NE(Level::Active(), nullptr);
  EXPECT_EQ(Level::Active()->levelIndex(), 2);
  EXPECT_EQ(game.ViewModel<MainMenuDataContext>(gm.m_MainMenu).SelectedLevel(), 3);
}
