/*
 * Ties the two button commands to the view-model's action slots and, on each showing, loads the
 * continue slot from the request.
 */
#include "screens/tutorial_notice.h"

#include "platform/binding/view_model_holder.h"
#include "platform/core/object.h"
#include "platform/scene/fields.h"
#include "screens/view_model_of.h"

TutorialNoticeDataContext::TutorialNoticeDataContext() {
  AddCommand("ContinueBtnClick", [this] { ContinueBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
}

void TutorialNoticeScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<TutorialNoticeDataContext>("TutorialNoticeDataContext");
}

void TutorialNoticeScreen::Show(GameObject& screen, const ScreenRequest& request) {
  // OnBackToMenu is left untouched, and a screen without this view-model is skipped.
  if (auto* model = ViewModelOf<TutorialNoticeDataContext>(screen))
    model->OnContinue = request.onContinue;
}
