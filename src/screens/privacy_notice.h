// The privacy notice (template: assets/prefabs/screens/PrivacyNotice.json): the three consent
// toggles, the policy link, Continue and Cancel (also the back key). Its template names no
// view-model: each request for consent gives it a fresh one, all toggles off.
// - PrivacyNoticeDataContext, its view-model (the binding paths and commands its widgets use);
// - PrivacyNoticeScreen, its wiring: its template, its types and what the game manager asks of it
//   (flow/game_manager_ports.h).
// The game manager fills it when it shows the screen and puts its reactions into the action
// slots (`On...`), which the commands run. One-shot commands empty their slot when they run it,
// so a second press does nothing until the manager fills the slot again; repeatable commands
// leave it in place.
#pragma once

#include <functional>
#include <string>

#include "flow/game_manager_ports.h"
#include "platform/binding/view_model.h"

class ComponentRegistry;
class GameObject;

class PrivacyNoticeDataContext : public ViewModel {
 public:
  Observable<bool> agreedToPolicyProperty;  // "AgreedToPolicy"
  Observable<bool> aboveAgeProperty;        // "AboveAge"
  Observable<bool> dataConsentProperty;     // "DataConsent"
  Observable<bool> allAcceptedProperty;     // "AllAccepted": all three above
  Observable<bool> cancelBtnVisible;        // "CancelBtnVisible"
  Action OnContinue;                        // run, and kept, by "ContinueBtnClick"
  Action OnBackToMenu;                      // run, and kept, by "BackToMenuBtnClick" (Cancel)
  Action OnPrivacyPolicyClick;              // not used: "PrivacyPolicyClick" opens the policy

  PrivacyNoticeDataContext();

  bool AgreedToPolicy() const { return agreedToPolicyProperty.value(); }
  bool AboveAge() const { return aboveAgeProperty.value(); }
  bool DataConsent() const { return dataConsentProperty.value(); }
  // The toggles write through these setters, so AllAccepted follows every change.
  void SetAgreedToPolicy(bool value);
  void SetAboveAge(bool value);
  void SetDataConsent(bool value);
  bool AllAccepted() const { return allAcceptedProperty.value(); }
  bool CancelBtnVisible() const { return cancelBtnVisible.value(); }
  void SetCancelBtnVisible(bool visible) { cancelBtnVisible.SetValue(visible); }

  void ContinueBtnClick() { RunRepeatable(OnContinue); }
  void BackToMenuBtnClick() { RunRepeatable(OnBackToMenu); }
  /// Opens the settings' privacy-policy address in the system's web browser (the host refuses
  /// anything but http:// and https://).
  void PrivacyPolicyClick();

 private:
  void UpdateAllAccepted();
};

struct PrivacyNoticeScreen {
  static constexpr const char* ksTemplate = "screens/PrivacyNotice";

  static void RegisterTypes(ComponentRegistry& registry);
  /// Fills the screen from the game manager's request (flow/game_manager_ports.h): a fresh
  /// view-model with Cancel shown; Continue runs onContinue once all three toggles are on (and
  /// nothing before), Cancel runs onBackToMenu; both stay in place.
  static void Show(GameObject& screen, const ScreenRequest& request);
};
