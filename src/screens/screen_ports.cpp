/*
 * Keeps one owned implementation in a slot and answers with a built-in one while the slot is
 * empty, so callers need no null check.
 */
#include "screens/screen_ports.h"

#include "platform/engine.h"
#include "platform/services/services.h"

namespace {

class DefaultPorts : public ScreenPorts {
 public:
  bool MusicAudible() override { return false; }
  bool IsShowingAd() override { return false; }
  void PlaySfx(const std::string& id) override {
    if (Engine* engine = Engine::CurrentOrNull(); engine && !id.empty())
      engine->services().sfx().Play(id);
  }
};

std::unique_ptr<ScreenPorts>& Registered() {
  static std::unique_ptr<ScreenPorts> ports;
  return ports;
}

}  // namespace

ScreenPorts& ScreenPorts::Get() {
  static DefaultPorts fallback;
  const std::unique_ptr<ScreenPorts>& ports = Registered();
  return ports ? *ports : static_cast<ScreenPorts&>(fallback);
}

// The previous implementation is destroyed here, so a reference kept from an earlier Get() must
// not be used afterwards.
void ScreenPorts::Set(std::unique_ptr<ScreenPorts> ports) {
  Registered() = std::move(ports);
}
