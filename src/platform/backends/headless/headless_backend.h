// The headless backend: no window and no audio device, a fixed time step, and Space held in
// scripted frames. Every test and tool runs on it.
//   Limits: draws nothing (Screenshot and RenderPicture fail with a "GL:" error: pictures of a
//           headless run come from the SDL backend's offscreen driver); no host system (the
//           engine's local one logs what it would do).
//   Depends on: nothing outside the engine.
#pragma once

#include <functional>

#include "platform/backends/backend.h"

class HeadlessBackend : public Backend {
 public:
  /// `held(frame)` says whether Space is down in that 1-based frame.
  HeadlessBackend(float dt, std::function<bool(int)> held) : mDt(dt), mHeld(std::move(held)) {}

  /// Before game frame `frame` the application is away for `ticks` polls (an injected pause,
  /// as a hidden page would be): the app runs no game frame on those ticks.
  void InjectPause(int frame, int ticks) {
    mPauseFrame = frame;
    mPauseTicks = ticks;
    mPausedTicks = 0;
  }

  bool PollEvents(InputState& input, int frame) override;
  float FrameTime() override { return mDt; }
  void Render(const DrawContext& /*context*/) override {}
  bool Screenshot(const std::string& path) override;
  bool RenderPicture(const DrawContext& context, int width, int height,
                     const std::string& path) override;

 private:
  float mDt;
  std::function<bool(int)> mHeld;
  int mPauseFrame = 0;  // 1-based game frame the injected pause comes before; 0: none
  int mPauseTicks = 0;
  int mPausedTicks = 0;
};
