/*
 * Forwards the game manager's port calls to the screens' own behaviours. The ports that take an
 * object look up the behaviour on it at each call, so nothing is cached between screens. When the
 * behaviour is absent, a fallback still brings the object or the level change to its end state.
 */
#include "screens/game_ports.h"

#include "flow/game_manager_ports.h"
#include "platform/core/object.h"
#include "screens/fade_to_black.h"
#include "screens/global_back_key_handler.h"
#include "screens/main_menu.h"

namespace {

class FlowPorts : public GameManagerPorts {
 public:
  void HideMainMenu(GameObject& mainMenu) override {
    if (auto* menu = mainMenu.GetComponent<MainMenu>())
      menu->Hide();
    else
      mainMenu.SetActive(false);  // a menu without its behaviour simply goes
  }
  void StartFading(GameObject& overlay, std::function<void()> onComplete) override {
    if (auto* fade = overlay.GetComponent<FadeToBlack>())
      fade->StartFading(std::move(onComplete));
    else if (onComplete)
      onComplete();  // no overlay to wait for: the level changes at once
  }
  void HideFade(GameObject& overlay) override {
    if (auto* fade = overlay.GetComponent<FadeToBlack>())
      fade->Hide();
    else
      overlay.SetActive(false);
  }
  void MoveTaskToBack() override { GlobalBackKeyHandler::MoveTaskToBack(); }
};

}  // namespace

// Call this before the manager first uses its ports.
void InstallGamePorts() {
  GameManagerPorts::Set(std::make_unique<FlowPorts>());
}
