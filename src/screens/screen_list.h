// The screen list: every screen of the game, each one unit in screens/ named after it (its
// view-model, its behaviour and its wiring, beside its template's name under
// assets/prefabs/screens/). The app registers the screens' types and installs their side of the
// game manager's seam (flow/game_manager_ports.h) from here, so a new screen is added to the
// list (kScreens in screen_list.cpp), in its own unit and in its template, and nowhere in the
// app or the seam.
#pragma once

#include <span>

#include "flow/game_manager_ports.h"

class ComponentRegistry;
class GameObject;

/// One entry of the screen list.
struct ScreenEntry {
  const char* name;          // the template's root object, also the summary line's "screen"
  const char* templateName;  // its template: assets/prefabs/<templateName>.json
  void (*registerTypes)(ComponentRegistry& registry);  // its view-model and behaviours
  /// Fills the screen from the game manager's request; nullptr for the main menu and the fade
  /// overlay, which the manager reaches through their own ports.
  void (*show)(GameObject& screen, const ScreenRequest& request);
};

/// The screens, in the order the game manager looks for the active one, then the fade overlay.
std::span<const ScreenEntry> ScreenList();

/// Registers the types of every screen and the behaviours they share (back keys, button
/// sounds).
void RegisterScreenTypes(ComponentRegistry& registry);

/// The screens' side of the game manager's seam: the menu's and the overlay's calls go to their
/// units, a request to show a screen to the unit of the listed screen named as its object.
/// Tests derive from it to stand in for one part (the fade's timing, say).
class ScreenPorts : public GameManagerPorts {
 public:
  void HideMainMenu(GameObject& mainMenu) override;
  int SelectedLevel(GameObject& mainMenu) override;
  void SelectLevel(GameObject& mainMenu, int level) override;
  Subscription ListenToSelection(GameObject& mainMenu, Reaction onChange) override;
  /// Logs an error when no listed screen with a show is named as `screen`.
  void ShowScreen(GameObject& screen, const ScreenRequest& request) override;
  void StartFading(GameObject& overlay, Reaction onComplete) override;
  void HideFade(GameObject& overlay) override;
  void MoveTaskToBack() override;
  bool EditLevel(GameObject& editor, const std::string& text, const std::string& path,
                 std::string& message) override;
};

/// Registers ScreenPorts as the game manager's ports for the rest of the run.
void InstallGamePorts();
