/*
 * Binds the level-completed screen's number, play button and commands to its view-model, which
 * starts with usable defaults. Show then overwrites them with the finished level's data and the
 * manager's reactions.
 */
#include "screens/level_completed.h"

#include "platform/binding/view_model_holder.h"
#include "platform/core/object.h"
#include "platform/scene/fields.h"
#include "screens/view_model_of.h"

LevelCompletedDataContext::LevelCompletedDataContext() {
  AddProperty("CurrentLevel", currentLevelProperty);
  AddProperty("PlayBtnClickable", playBtnClickableProperty);
  AddProperty("PlayBtnLabel", playBtnLabelProperty);
  AddCommand("ContinueBtnClick", [this] { ContinueBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
  // Until Show runs, the button is already clickable and carries the play label.
  playBtnClickableProperty.SetValue(true);
  playBtnLabelProperty.SetValue(ksPlayLabel);
}

void LevelCompletedScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<LevelCompletedDataContext>("LevelCompletedDataContext");
}

void LevelCompletedScreen::Show(GameObject& screen, const ScreenRequest& request) {
  auto* model = ViewModelOf<LevelCompletedDataContext>(screen);
  if (!model) return;
  model->SetCurrentLevel(request.level);
  // Set again on each Show, so a state left from an earlier showing does not carry over.
  model->SetPlayBtnClickable(true);
  model->SetPlayBtnLabel(LevelCompletedDataContext::ksContinueLabel);
  model->OnContinue = request.onContinue;
  model->OnBackToMenu = request.onBackToMenu;
}
