// The view-models of the six screens (main menu, level completed, game over, tutorial notice,
// privacy notice, end card). Each screen's widgets bind to the binding paths and invoke the
// command names registered here; the game manager fills the properties when it shows a screen
// and puts its reactions into the action slots (`On...`), which the commands run. Apart from the
// main menu's selection rule and the consent toggles they hold no logic.
//
// One-shot commands empty their slot when they run it, so a second press does nothing until the
// game manager fills the slot again; repeatable commands leave it in place.
#pragma once

#include <string>

#include "platform/binding/view_model.h"

class MainMenuDataContext : public ViewModel {
 public:
  static constexpr const char* ksSelectedLevelPath = "SelectedLevel";
  static constexpr const char* ksPlayLabel = "PLAY";
  static constexpr const char* ksComingSoonLabel = "MORE LEVELS\nCOMING SOON";

  Observable<int> selectedLevelProperty;          // "SelectedLevel": level number 1 … V
  Observable<bool> playBtnClickableProperty;      // "PlayBtnClickable"
  Observable<std::string> playBtnLabelProperty;   // "PlayBtnLabel"
  Observable<bool> devBuildLabelVisibleProperty;  // "DevBuildLabelVisible"

  /// Selects the next level to play (level 1 once every playable level is completed); the
  /// development-build label follows the settings.
  MainMenuDataContext();

  int SelectedLevel() const { return selectedLevelProperty.value(); }
  /// Clamps `level` to 1 … V, sets the play button (disabled, "MORE LEVELS\nCOMING SOON" on
  /// the placeholder), and only then the selection, so that its listeners see the button set.
  void SetSelectedLevel(int level);
  bool PlayBtnClickable() const { return playBtnClickableProperty.value(); }
  const std::string& PlayBtnLabel() const { return playBtnLabelProperty.value(); }
  bool DevBuildLabelVisible() const { return devBuildLabelVisibleProperty.value(); }
};

class LevelCompletedDataContext : public ViewModel {
 public:
  static constexpr const char* ksContinueLabel = "CONTINUE";

  Observable<int> currentLevelProperty;          // "CurrentLevel": the level number completed
  Observable<bool> playBtnClickableProperty;     // "PlayBtnClickable"
  Observable<std::string> playBtnLabelProperty;  // "PlayBtnLabel"
  Action OnContinue;                             // run once by "ContinueBtnClick"
  Action OnBackToMenu;                           // run once by "BackToMenuBtnClick"

  LevelCompletedDataContext();

  int CurrentLevel() const { return currentLevelProperty.value(); }
  void SetCurrentLevel(int level) { currentLevelProperty.SetValue(level); }
  bool PlayBtnClickable() const { return playBtnClickableProperty.value(); }
  void SetPlayBtnClickable(bool clickable) { playBtnClickableProperty.SetValue(clickable); }
  const std::string& PlayBtnLabel() const { return playBtnLabelProperty.value(); }
  void SetPlayBtnLabel(std::string label) { playBtnLabelProperty.SetValue(std::move(label)); }

  void ContinueBtnClick() { RunOneShot(OnContinue); }
  void BackToMenuBtnClick() { RunOneShot(OnBackToMenu); }
};

class GameOverDataContext : public ViewModel {
 public:
  Observable<int> currentLevelProperty;  // "CurrentLevel": the level number failed
  // How far up the level's band the ball got, in percent (0 … 100): in this attempt
  // ("HeightReached") and in the best attempt so far ("BestHeight").
  Observable<int> heightReachedProperty;
  Observable<int> bestHeightProperty;
  Action OnRetry;       // run once by "RetryBtnClick"
  Action OnBackToMenu;  // run once by "BackToMenuBtnClick"

  GameOverDataContext();

  int CurrentLevel() const { return currentLevelProperty.value(); }
  void SetCurrentLevel(int level) { currentLevelProperty.SetValue(level); }
  int HeightReached() const { return heightReachedProperty.value(); }
  void SetHeightReached(int percent) { heightReachedProperty.SetValue(percent); }
  int BestHeight() const { return bestHeightProperty.value(); }
  void SetBestHeight(int percent) { bestHeightProperty.SetValue(percent); }

  void RetryBtnClick() { RunOneShot(OnRetry); }
  void BackToMenuBtnClick() { RunOneShot(OnBackToMenu); }
};

class TutorialNoticeDataContext : public ViewModel {
 public:
  Action OnContinue;    // run once by "ContinueBtnClick"
  Action OnBackToMenu;  // run, and kept, by "BackToMenuBtnClick"; the game wires nothing here

  TutorialNoticeDataContext();

  void ContinueBtnClick() { RunOneShot(OnContinue); }
  void BackToMenuBtnClick() { RunRepeatable(OnBackToMenu); }
};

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

class EndCardDataContext : public ViewModel {
 public:
  Action OnBackToMenu;  // run once by "BackToMenuBtnClick"

  EndCardDataContext();

  void BackToMenuBtnClick() { RunOneShot(OnBackToMenu); }
};
