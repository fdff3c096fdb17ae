// The headless backend: no window and no audio device, a fixed time step, and Space held in
// scripted frames. Every test and tool runs on it.
#pragma once

#include <functional>

#include "platform/backends/backend.h"

class HeadlessBackend : public Backend {
 public:
  /// `held(frame)` says whether Space is down in that 1-based frame.
  HeadlessBackend(float dt, std::function<bool(int)> held) : mDt(dt), mHeld(std::move(held)) {}

  bool PollEvents(InputState& input, int frame) override;
  float FrameTime() override { return mDt; }
  void Render(Engine& /*engine*/) override {}
  bool Screenshot(const std::string& path) override;
  bool RenderPicture(Engine& engine, int width, int height, const std::string& path) override;

 private:
  float mDt;
  std::function<bool(int)> mHeld;
};
