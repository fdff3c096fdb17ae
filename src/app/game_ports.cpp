#include "app/game_ports.h"

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "flow/game_manager_ports.h"
#include "platform/core/object.h"
#include "screens/global_back_key_handler.h"
#include "services/ad_provider.h"
#include "services/analytics_provider.h"

namespace {

class GamePorts : public GameManagerPorts {
 public:
  // The menu's hide animation and the fade overlay's two animations arrive with the screens;
  // until then the menu goes at once and a level change happens without a fade.
  void HideMainMenu(GameObject& mainMenu) override { mainMenu.SetActive(false); }
  void StartFading(GameObject& overlay, std::function<void()> onComplete) override {
    overlay.SetActive(true);
    if (onComplete) onComplete();
  }
  void HideFade(GameObject& overlay) override { overlay.SetActive(false); }
  void MoveTaskToBack() override { GlobalBackKeyHandler::MoveTaskToBack(); }
  void ResumeMusic() override { MusicController::ResumeMusic(); }
  void ShowVideoAd() override { AdProvider::ShowVideoAd(); }
  void LogEvent(const std::string& name, const EventParams& data) override {
    AnalyticsProvider::LogEvent(name, data);
  }
  void PlaySfx(const std::string& id) override { SoundEffects::Play(id); }
};

}  // namespace

void InstallGamePorts() {
  GameManagerPorts::Set(std::make_unique<GamePorts>());
}
