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

void GameOverScreen::Show(GameObject& screen, const GameOverFacts& facts,
                          std::function<void()> onRetry, std::function<void()> onBackToMenu) {
  auto* model = ViewModelOf<GameOverDataContext>(screen);
  if (!model) return;
  model->SetCurrentLevel(facts.level);
  model->SetHeightReached(facts.heightReached);
  model->SetBestHeight(facts.bestHeight);
  model->OnRetry = std::move(onRetry);
  model->OnBackToMenu = std::move(onBackToMenu);
}
