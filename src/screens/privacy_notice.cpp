/*
 * Combines three consent toggles into one accepted state and lets Continue through only while that
 * state holds. A toggle's write passes through its setter, which recomputes the combined value.
 * Each Show builds a new model, so consent given on an earlier showing does not carry over.
 */
#include "screens/privacy_notice.h"

#include <memory>

#include "platform/binding/view_model_holder.h"
#include "platform/core/object.h"
#include "platform/engine.h"
#include "platform/scene/fields.h"
#include "platform/services/services.h"
#include "session/game_settings.h"

PrivacyNoticeDataContext::PrivacyNoticeDataContext() {
  AddProperty("AgreedToPolicy", agreedToPolicyProperty, [this](bool v) { SetAgreedToPolicy(v); });
  AddProperty("AboveAge", aboveAgeProperty, [this](bool v) { SetAboveAge(v); });
  AddProperty("DataConsent", dataConsentProperty, [this](bool v) { SetDataConsent(v); });
  // Registered without a setter, unlike the toggles, because the value is derived from them.
  AddProperty("AllAccepted", allAcceptedProperty);
  AddProperty("CancelBtnVisible", cancelBtnVisible);
  AddCommand("ContinueBtnClick", [this] { ContinueBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
  AddCommand("PrivacyPolicyClick", [this] { PrivacyPolicyClick(); });
}

void PrivacyNoticeDataContext::SetAgreedToPolicy(bool value) {
  agreedToPolicyProperty.SetValue(value);
  UpdateAllAccepted();
}

void PrivacyNoticeDataContext::SetAboveAge(bool value) {
  aboveAgeProperty.SetValue(value);
  UpdateAllAccepted();
}

void PrivacyNoticeDataContext::SetDataConsent(bool value) {
  dataConsentProperty.SetValue(value);
  UpdateAllAccepted();
}

// Reads the stored values back, so the setters must store first and call this second. Switching
// one toggle off again turns the result false.
void PrivacyNoticeDataContext::UpdateAllAccepted() {
  allAcceptedProperty.SetValue(AgreedToPolicy() && AboveAge() && DataConsent());
}

void PrivacyNoticeDataContext::PrivacyPolicyClick() {
  const GameSettings* settings = GameSettings::Instance();
  Engine* engine = Engine::CurrentOrNull();
  if (!settings || !engine) return;
  engine->services().host().OpenUrl(settings->privacyPolicyUrl());
}

void PrivacyNoticeScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<PrivacyNoticeDataContext>("PrivacyNoticeDataContext");
}

void PrivacyNoticeScreen::Show(GameObject& screen, const ScreenRequest& request) {
  auto model = std::make_shared<PrivacyNoticeDataContext>();
  // The slot lives in the model, so the model outlives every call of it.
  PrivacyNoticeDataContext* form = model.get();
  // The lambda holds a plain pointer because a shared one, stored in the model's own slot, would
  // keep the model alive for good. The reaction is copied, since the request may be gone by the
  // time of the press, and the check is repeated at each press.
  model->OnContinue = [form, onAccepted = request.onContinue] {
    if (form->AllAccepted() && onAccepted) onAccepted();
  };
  model->SetCancelBtnVisible(true);
  model->OnBackToMenu = request.onBackToMenu;
  // Handed over last, so the widgets meet a model whose slots and Cancel state are already set.
  if (auto* holder = screen.GetComponent<ViewModelHolder>()) holder->SetViewModel(model);
}
