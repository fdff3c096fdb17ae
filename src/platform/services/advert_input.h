// The advert's place in the input step: while an advert shows, a press (a touch going down,
// Space, Return, the gamepad's A, or the back key) goes to the advert first; when the advert takes
// it, the press is claimed, so the tap that closes an advert never makes the ball jump.
#pragma once

#include "platform/input/input_router.h"

class Services;

class AdvertInput : public InputHandler {
 public:
  /// Above any UI: an interstitial covers the whole screen.
  static constexpr int kOrder = 1000;

  /// `services` is non-owning and must outlive the handler's registration.
  explicit AdvertInput(Services& services) : mServices(services) {}
  void OnInput(InputState& input) override;

 private:
  Services& mServices;
};
