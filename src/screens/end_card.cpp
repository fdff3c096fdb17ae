/*
 * Registers the Menu command under the name the template binds to, and refills its one-shot action
 * from the game manager's request whenever Show finds the view-model.
 */
#include "screens/end_card.h"

#include "platform/binding/view_model_holder.h"
#include "platform/core/object.h"
#include "platform/scene/fields.h"
#include "screens/view_model_of.h"

EndCardDataContext::EndCardDataContext() {
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
}

void EndCardScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<EndCardDataContext>("EndCardDataContext");
}

void EndCardScreen::Show(GameObject& screen, const ScreenRequest& request) {
  if (auto* model = ViewModelOf<EndCardDataContext>(screen))
    model->OnBackToMenu = request.onBackToMenu;
}
