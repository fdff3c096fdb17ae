// The headless backend: no window and no audio device, a fixed frame time (or seeded random
// ones), and Space held in scripted frames. Every test and tool runs on it.
//   Limits: draws nothing (Screenshot and RenderPicture fail with a "GL:" error: pictures of a
//           headless run come from the SDL backend's offscreen driver); no host system (the
//           engine's local one logs what it would do).
//   Depends on: nothing outside the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "platform/backends/backend.h"

/// Display frame times of 4 to 16.6 ms drawn from a seed, the same on every machine: a display
/// whose frames jitter, but never so long that one frame runs two 1/60 s steps.
class FrameJitter {
 public:
  static constexpr double kShortest = 0.004;
  static constexpr double kLongest = 0.0166;

  explicit FrameJitter(uint64_t seed) : mEngine(seed) {}
  /// The next frame's time, seconds.
  double Next() {
    // The top 53 bits as a fraction in [0, 1): std::uniform_real_distribution differs between
    // standard libraries, mt19937_64's output does not.
    const double u = static_cast<double>(mEngine() >> 11) * 0x1.0p-53;
    return kShortest + u * (kLongest - kShortest);
  }

 private:
  std::mt19937_64 mEngine;
};

class HeadlessBackend : public Backend {
 public:
  /// `dt`: every frame's time, seconds. `held(frame)` says whether Space is down in that
  /// 1-based display frame.
  HeadlessBackend(double dt, std::function<bool(int)> held) : mDt(dt), mHeld(std::move(held)) {}

  /// Frame times drawn from `jitter` instead of the fixed one.
  void SetJitter(FrameJitter jitter) {
    mJitter = jitter;
    mJittered = true;
  }

  /// Before game frame `frame` the application is away for `ticks` polls (an injected pause,
  /// as a hidden page would be): the app runs no game frame on those ticks.
  void InjectPause(int frame, int ticks) {
    mPauseFrame = frame;
    mPauseTicks = ticks;
    mPausedTicks = 0;
  }

  bool PollEvents(InputState& input, int frame) override;
  double FrameTime() override { return mJittered ? mJitter.Next() : mDt; }
  Timing timing() const override { return mJittered ? Timing::Scripted : Timing::Fixed; }
  bool Draws() const override { return false; }
  void Render(const DrawContext& /*context*/) override {}
  bool Screenshot(const std::string& path) override;
  bool RenderPicture(const DrawContext& context, int width, int height,
                     const std::string& path) override;

 private:
  double mDt;
  std::function<bool(int)> mHeld;
  FrameJitter mJitter{0};
  bool mJittered = false;
  int mPauseFrame = 0;  // 1-based game frame the injected pause comes before; 0: none
  int mPauseTicks = 0;
  int mPausedTicks = 0;
};
