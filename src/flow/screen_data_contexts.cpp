/*
 * Builds the screens' view-models by registering binding paths and command names, and holds the
 * two pieces of logic they have: the menu's level selection and the combined consent flag. A write
 * from a widget goes through the same setter that code uses, so the dependent values are updated
 * on both paths. Commands look at their action slot when pressed, not when registered, so a slot
 * can be filled or replaced at any time afterwards.
 */
#include "flow/screen_data_contexts.h"

#include "platform/engine.h"
#include "platform/services/services.h"
#include "session/game_settings.h"
#include "session/player_state.h"

namespace {

int NumLevels() {
  // Zero without settings, which sends the selection to the placeholder branch and keeps the play
  // button disabled.
  const GameSettings* settings = GameSettings::Instance();
  return settings ? settings->numLevels() : 0;
}

}  // namespace

// Bindings may write only what the screens' widgets set: the selection and the three consent
// toggles. Everything else is filled by code through the C++ setters.

// ---- Main menu -------------------------------------------------------------------------------

MainMenuDataContext::MainMenuDataContext() {
  AddProperty(ksSelectedLevelPath, selectedLevelProperty,
              [this](int level) { SetSelectedLevel(level); });
  AddProperty("PlayBtnClickable", playBtnClickableProperty);
  AddProperty("PlayBtnLabel", playBtnLabelProperty);
  AddProperty("DevBuildLabelVisible", devBuildLabelVisibleProperty);

  const GameSettings* settings = GameSettings::Instance();
  // Read once at construction; the label does not track later changes to the settings.
  devBuildLabelVisibleProperty.SetValue(settings && settings->developmentBuild());
  const PlayerState* state = PlayerState::Instance();
  const int next = (state ? state->levelProgress() : 0) + 1;
  // The last number is the placeholder, so playable levels end at NumLevels() - 1. With
  // NumLevels() 10, progress 8 selects level 9, while progress 9 gives 10, which is past 9, and
  // wraps to level 1.
  SetSelectedLevel(next > NumLevels() - 1 ? 1 : next);
}

void MainMenuDataContext::SetSelectedLevel(int level) {
  const PlayerState* state = PlayerState::Instance();
  const int visible = state ? state->numVisibleLevels() : 0;
  int a = level < 1 ? 1 : level;
  // The upper bound is applied last. With 5 visible levels, a request for 7 becomes 5 and a
  // request for 0 becomes 1; if NumLevels() is also 5, the 5 is the placeholder and the button is
  // disabled.
  if (a >= visible) a = visible;
  if (a < NumLevels()) {
    playBtnClickableProperty.SetValue(true);
    playBtnLabelProperty.SetValue(ksPlayLabel);
  } else {
    // The placeholder: offered, never played.
    playBtnClickableProperty.SetValue(false);
    playBtnLabelProperty.SetValue(ksComingSoonLabel);
  }
  selectedLevelProperty.SetValue(a);
}

// ---- Level completed, game over, tutorial, end card --------------------------------------------

LevelCompletedDataContext::LevelCompletedDataContext() {
  AddProperty("CurrentLevel", currentLevelProperty);
  AddProperty("PlayBtnClickable", playBtnClickableProperty);
  AddProperty("PlayBtnLabel", playBtnLabelProperty);
  AddCommand("ContinueBtnClick", [this] { ContinueBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
  // Starting values, so the button works before any code sets it; the setters can replace both.
  playBtnClickableProperty.SetValue(true);
  playBtnLabelProperty.SetValue(MainMenuDataContext::ksPlayLabel);
}

GameOverDataContext::GameOverDataContext() {
  AddProperty("CurrentLevel", currentLevelProperty);
  AddProperty("HeightReached", heightReachedProperty);
  AddProperty("BestHeight", bestHeightProperty);
  AddCommand("RetryBtnClick", [this] { RetryBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
}

TutorialNoticeDataContext::TutorialNoticeDataContext() {
  AddCommand("ContinueBtnClick", [this] { ContinueBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
}

EndCardDataContext::EndCardDataContext() {
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
}

// ---- Privacy notice --------------------------------------------------------------------------

PrivacyNoticeDataContext::PrivacyNoticeDataContext() {
  AddProperty("AgreedToPolicy", agreedToPolicyProperty, [this](bool v) { SetAgreedToPolicy(v); });
  AddProperty("AboveAge", aboveAgeProperty, [this](bool v) { SetAboveAge(v); });
  AddProperty("DataConsent", dataConsentProperty, [this](bool v) { SetDataConsent(v); });
  AddProperty("AllAccepted", allAcceptedProperty);
  AddProperty("CancelBtnVisible", cancelBtnVisible);
  AddCommand("ContinueBtnClick", [this] { ContinueBtnClick(); });
  AddCommand("BackToMenuBtnClick", [this] { BackToMenuBtnClick(); });
  AddCommand("PrivacyPolicyClick", [this] { PrivacyPolicyClick(); });
}

void PrivacyNoticeDataContext::SetAgreedToPolicy(bool value) {
  // The toggle is stored first because the combined flag is computed from the stored values, not
  // from the argument.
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

void PrivacyNoticeDataContext::UpdateAllAccepted() {
  // Recomputed from all three toggles each time, so clearing one withdraws the acceptance: true,
  // true, false gives false.
  allAcceptedProperty.SetValue(AgreedToPolicy() && AboveAge() && DataConsent());
}

void PrivacyNoticeDataContext::PrivacyPolicyClick() {
  const GameSettings* settings = GameSettings::Instance();
  Engine* engine = Engine::CurrentOrNull();
  // The address comes from the settings and the browser call from the engine's host service, so
  // without either the press does nothing.
  if (!settings || !engine) return;
  engine->services().host().OpenUrl(settings->privacyPolicyUrl());
}
