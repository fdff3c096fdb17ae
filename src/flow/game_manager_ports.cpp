/*
 * Keeps the implementation through which the game manager reaches the screens, falling back to an
 * object whose calls have no effect, so callers of Get need no null check.
 */
#include "flow/game_manager_ports.h"

#include "platform/core/engine_locals.h"

namespace {

class NoPorts : public GameManagerPorts {
 public:
  void HideMainMenu(GameObject& /*mainMenu*/) override {}
  int SelectedLevel(GameObject& /*mainMenu*/) override { return 1; }
  void SelectLevel(GameObject& /*mainMenu*/, int /*level*/) override {}
  Subscription ListenToSelection(GameObject& /*mainMenu*/, Reaction /*onChange*/) override {
    return {};
  }
  void ShowScreen(GameObject& /*screen*/, const ScreenRequest& /*request*/) override {}
  // Drops onComplete without running it, so work left to the end of the fade does not happen here.
  void StartFading(GameObject& /*overlay*/, Reaction /*onComplete*/) override {}
  void HideFade(GameObject& /*overlay*/) override {}
  void MoveTaskToBack() override {}
};

// Each engine installs its own (EngineLocals).
std::unique_ptr<GameManagerPorts> gPorts = (EngineLocals::Register(gPorts), nullptr);

std::unique_ptr<GameManagerPorts>& Registered() {
  return gPorts;
}

}  // namespace

GameManagerPorts& GameManagerPorts::Get() {
  static NoPorts none;
  const std::unique_ptr<GameManagerPorts>& ports = Registered();
  return ports ? *ports : static_cast<GameManagerPorts&>(none);
}

// Destroys the implementation held before, so a reference from an earlier Get must not be kept
// across this call.
void GameManagerPorts::Set(std::unique_ptr<GameManagerPorts> ports) {
  Registered() = std::move(ports);
}
