// MainMenu: ties the level carousel to the menu's view-model. The element under the carousel's
// centre becomes the selected level (with a click), which the game manager loads behind the
// menu; a short musical accent plays at a fixed interval while the music is audible; the logo
// animation switches on once a level has been shown behind the menu for a moment.
//
// Each time the menu is shown it puts the carousel on the view-model's selection without
// animation; from then on the carousel leads and the view-model follows.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/ui/animation.h"

class MainMenuDataContext;
class ViewModelHolder;
class UILevelScrollPanel;
template <class T>
class FieldTable;

class MainMenu : public Component, public AnimationEventReceiver {
 public:
  static void DescribeFields(FieldTable<MainMenu>& t);

  /// Move the carousel's target one element right / left; the carousel's next frame brings it
  /// back into range. For the menu's own controls.
  void NextLevel();
  void PrevLevel();
  /// Starts the menu's hide animation (the trigger "Hide"); its end calls OnHideComplete.
  /// Until the menu is shown again it takes no presses; without an animation it goes at once.
  void Hide();
  /// Deactivates the menu object; the end of the hide animation calls it.
  void OnHideComplete();
  /// "OnHideComplete", called by the hide animation.
  bool OnAnimationEvent(std::string_view method) override;

  float loopAccentTimer() const { return mLoopAccentTimer; }
  float logoAnimationTimer() const { return mLogoAnimationTimer; }

 protected:
  /// Finds the view-model holder on the menu object.
  void Awake() override;
  /// Resets both timers, sets the carousel's range to the unlocked levels, jumps it to the
  /// selection and hides the logo animation.
  void OnEnable() override;
  /// Accent, logo and selection, in that order.
  void Update() override;

 private:
  MainMenuDataContext* ViewModel() const;
  void UpdateSelection(MainMenuDataContext& viewModel);

  float m_LoopAccentInterval = 4.0f;  // seconds between two accents
  std::string m_LoopAccentSfxId = "LoopAccent";
  UILevelScrollPanel* m_LevelScrollPanel = nullptr;  // non-owning: a child of the menu
  std::string m_LevelSelectedSfxId = "LevelSelected";
  GameObject* m_LogoAnimation = nullptr;  // non-owning: a child of the menu
  float m_LogoAnimationDelay = 1.0f;      // seconds a level is shown before the logo animates
  float mLoopAccentTimer = 0.0f;          // seconds since the last accent
  float mLogoAnimationTimer = 0.0f;       // seconds counted towards the logo animation
  ViewModelHolder* mHolder = nullptr;     // non-owning: on the menu object
};
