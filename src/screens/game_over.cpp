/*
 * Publishes the game-over numbers and button commands under the string names that the template
 * binds to. The constructor registers those names; Show later supplies the values and the
 * reactions.
 */
#include "screens/game_over.h"

#include "platform/binding/view_model_holder.h"
#include "platform/core/object.h"
#include "platform/scene/fields.h"
#include "screens/view_model_of.h"

GameOverDataContext::GameOverDataContext() {
  AddProperty("CurrentLevel", currentLevelProperty);
  AddProperty("HeightReached", heightReachedProperty);
  AddProperty("BestHeight", bestHeightProperty);
  AddCommand("RetryBtnClick", [this] { RetryBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
}

void GameOverScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<GameOverDataContext>("GameOverDataContext");
}

void GameOverScreen::Show(GameObject& screen, const ScreenRequest& request) {
  auto* model = ViewModelOf<GameOverDataContext>(screen);
  if (!model) return;
  model->SetCurrentLevel(request.level);
  model->SetHeightReached(request.heightReached);
  model->SetBestHeight(request.bestHeight);
  // Both slots are assigned on every Show, since a press empties the one it runs.
  model->OnRetry = request.onRetry;
  model->OnBackToMenu = request.onBackToMenu;
}
