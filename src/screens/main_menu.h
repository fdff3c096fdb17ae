// The main menu (template: assets/prefabs/screens/MainMenu.json): the level carousel, the play
// button and the sound button over the level previewed behind it.
// - MainMenuDataContext, its view-model: the selected level and the play button's state.
// - MainMenu, its behaviour:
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

#include "platform/binding/view_model.h"
#include "platform/core/object.h"
#include "platform/ui/animation.h"

class ComponentRegistry;
class ViewModelHolder;
class UILevelScrollPanel;
template <class T>
class FieldTable;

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

/// The main menu as one of the screens (screens/screen_list.h): its template, its types and
/// what the game manager asks of it (flow/game_manager_ports.h).
struct MainMenuScreen {
  static constexpr const char* ksTemplate = "screens/MainMenu";

  /// MainMenuDataContext, MainMenu and the carousel and play button the template holds.
  static void RegisterTypes(ComponentRegistry& registry);
  /// MainMenu.Hide(); a menu object without the behaviour simply goes.
  static void Hide(GameObject& menu);
  /// The selected level number, 1 when the object holds no menu view-model.
  static int SelectedLevel(GameObject& menu);
  static void SelectLevel(GameObject& menu, int level);
  static Subscription ListenToSelection(GameObject& menu, std::function<void()> onChange);
};
