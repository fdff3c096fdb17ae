/*
 * Connects the game manager to the individual screens through one table, kScreens. Registration
 * walks the table to collect each screen's types, and a request to show a screen searches it by
 * object name. The remaining port calls go straight to the menu, the fade overlay, the back-key
 * handler or the editor, since those need more than a single fill function.
 */
#include "screens/screen_list.h"

#include "platform/core/object.h"
#include "platform/front_doors.h"
#include "platform/scene/fields.h"
#include "screens/editor_screen.h"
#include "screens/end_card.h"
#include "screens/fade_to_black.h"
#include "screens/game_over.h"
#include "screens/global_back_key_handler.h"
#include "screens/level_completed.h"
#include "screens/main_menu.h"
#include "screens/play_bar.h"
#include "screens/privacy_notice.h"
#include "screens/tutorial_notice.h"
#include "screens/ui_back_key_handler.h"
#include "screens/ui_button_sound.h"

namespace {

// Each name must equal the name of the screen's root object, because ShowScreen compares the two.
// Keep the order when adding an entry, as the game manager searches in it. An entry with a null
// show is registered like the others but cannot be filled through ShowScreen; the editor, for one,
// is reached through EditLevel.
constexpr ScreenEntry kScreens[] = {
    {"MainMenu", MainMenuScreen::ksTemplate, MainMenuScreen::RegisterTypes, nullptr},
    {"PrivacyNotice", PrivacyNoticeScreen::ksTemplate, PrivacyNoticeScreen::RegisterTypes,
     PrivacyNoticeScreen::Show},
    {"TutorialNotice", TutorialNoticeScreen::ksTemplate, TutorialNoticeScreen::RegisterTypes,
     TutorialNoticeScreen::Show},
    {"GameOver", GameOverScreen::ksTemplate, GameOverScreen::RegisterTypes, GameOverScreen::Show},
    {"LevelCompleted", LevelCompletedScreen::ksTemplate, LevelCompletedScreen::RegisterTypes,
     LevelCompletedScreen::Show},
    {"EndCard", EndCardScreen::ksTemplate, EndCardScreen::RegisterTypes, EndCardScreen::Show},
    {"Editor", EditorScreen::ksTemplate, EditorScreen::RegisterTypes, nullptr},
    {"FadeToBlack", FadeToBlackScreen::ksTemplate, FadeToBlackScreen::RegisterTypes, nullptr},
};

}  // namespace

// The span views a constant table with static lifetime, so callers may keep it.
std::span<const ScreenEntry> ScreenList() {
  return kScreens;
}

void RegisterScreenTypes(ComponentRegistry& registry) {
  for (const ScreenEntry& screen : kScreens) screen.registerTypes(registry);
  registry.Register<GlobalBackKeyHandler>("GlobalBackKeyHandler");
  registry.Register<UIBackKeyHandler>("UIBackKeyHandler");
  registry.Register<UIButtonSound>("UIButtonSound");
  // The in-play bar follows play by itself; the manager never switches it.
  PlayBarScreen::RegisterTypes(registry);
}

void ScreenPorts::HideMainMenu(GameObject& mainMenu) {
  MainMenuScreen::Hide(mainMenu);
}
int ScreenPorts::SelectedLevel(GameObject& mainMenu) {
  return MainMenuScreen::SelectedLevel(mainMenu);
}
void ScreenPorts::SelectLevel(GameObject& mainMenu, int level) {
  MainMenuScreen::SelectLevel(mainMenu, level);
}
Subscription ScreenPorts::ListenToSelection(GameObject& mainMenu, Reaction onChange) {
  return MainMenuScreen::ListenToSelection(mainMenu, std::move(onChange));
}
// Entries without a show function are passed over, so a request naming "MainMenu" ends in the
// error below, just as an unknown name does.
void ScreenPorts::ShowScreen(GameObject& screen, const ScreenRequest& request) {
  for (const ScreenEntry& entry : kScreens)
    if (entry.show && screen.name() == entry.name) {
      entry.show(screen, request);
      return;
    }
  Debug::LogError("SCREENS: no screen of the screen list shows \"" + screen.name() +
                  "\"; nothing is shown on it");
}
void ScreenPorts::StartFading(GameObject& overlay, Reaction onComplete) {
  FadeToBlackScreen::StartFading(overlay, std::move(onComplete));
}
void ScreenPorts::HideFade(GameObject& overlay) {
  FadeToBlackScreen::Hide(overlay);
}
void ScreenPorts::MoveTaskToBack() {
  GlobalBackKeyHandler::MoveTaskToBack();
}

// Fills the message on success as well as on failure; the return value alone tells whether the
// text was opened.
bool ScreenPorts::EditLevel(GameObject& editor, const std::string& text, const std::string& path,
                            std::string& message) {
  auto* screen = editor.GetComponent<EditorScreen>();
  if (!screen) {
    message = "the editor object has no EditorScreen";
    return false;
  }
  const bool opened = screen->OpenText(text, path);
  // Read after OpenText, so that the message can describe this attempt and not the state before
  // it.
  message = screen->status();
  return opened;
}

// Ownership of the ports passes to GameManagerPorts.
void InstallGamePorts() {
  GameManagerPorts::Set(std::make_unique<ScreenPorts>());
}
