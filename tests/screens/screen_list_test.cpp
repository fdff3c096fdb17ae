// The screens' side of the game manager's seam: a request reaches the unit of the listed screen
// named as the object, and an object the list does not know is reported, never guessed at.
#include "screens/screen_list.h"

#include <gtest/gtest.h>

#include "platform/binding/view_model_holder.h"
#include "platform/engine.h"
#include "screens/end_card.h"
#include "screens/game_over.h"
#include "support/game_assets.h"

namespace {

struct ScreenObjects : ::testing::Test {
  void SetUp() override {
    engine = game.StartEngine();
    engine->log().SetEcho(false, false);
  }
  /// A screen object with a holder of view-model type T.
  template <class T>
  GameObject* Screen(const std::string& name) {
    GameObject* object = engine->CreateObject(name);
    object->AddComponent<ViewModelHolder>()->SetViewModel(std::make_shared<T>());
    return object;
  }
  GameAssets game{5};
  std::unique_ptr<Engine> engine;
  ScreenPorts ports;
};

TEST_F(ScreenObjects, ARequestReachesTheUnitOfTheScreenNamedAsTheObject) {
  GameObject* screen = Screen<GameOverDataContext>("GameOver");
  int menus = 0;
  ScreenRequest request;
  request.level = 3;
  request.heightReached = 40;
  request.bestHeight = 55;
  request.onBackToMenu = [&] { ++menus; };
  ports.ShowScreen(*screen, request);
  auto* model = screen->GetComponent<ViewModelHolder>()->GetViewModel<GameOverDataContext>();
  EXPECT_EQ(model->CurrentLevel(), 3);
  EXPECT_EQ(model->HeightReached(), 40);
  EXPECT_EQ(model->BestHeight(), 55);
  EXPECT_TRUE(model->Invoke("BackToMenuBtnClick"));
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(engine->log().Errors().empty());
}

TEST_F(ScreenObjects, AnObjectTheListDoesNotKnowIsReportedAndLeftAlone) {
  // Not listed, or listed without a show (the menu and the overlay have ports of their own).
  for (const char* name : {"Paused", "MainMenu", "FadeToBlack"}) {
    SCOPED_TRACE(name);
    GameObject* screen = Screen<EndCardDataContext>(name);
    int menus = 0;
    ScreenRequest request;
    request.onBackToMenu = [&] { ++menus; };
    ports.ShowScreen(*screen, request);
    auto* model = screen->GetComponent<ViewModelHolder>()->GetViewModel<EndCardDataContext>();
    EXPECT_TRUE(model->Invoke("BackToMenuBtnClick"));
    EXPECT_EQ(menus, 0) << "nothing was wired";
    EXPECT_TRUE(
        engine->log().Contains(std::string("no screen of the screen list shows \"") + name + "\""));
  }
}

}  // namespace
