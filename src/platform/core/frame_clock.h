// The frame time a backend hands the engine: a fixed step for repeatable runs, else the real
// time since the previous frame, except that the first frame after a pause advances by one
// nominal frame. Time spent away (a hidden page, a minimised window) never reaches the game,
// not even as the engine's 1/3 s clamp.
#pragma once

class FrameClock {
 public:
  /// One frame of a 60 Hz display, the frame a resumed game advances by.
  static constexpr float kNominalFrame = 1.0f / 60.0f;

  /// Whether frames take the real time between them (no fixed time).
  bool real() const { return !(mFixedDt > 0.0); }

  /// `fixedDt` > 0: every frame is that long. `nowSeconds`: the clock's time at start.
  FrameClock(double fixedDt, double nowSeconds) : mFixedDt(fixedDt), mLast(nowSeconds) {}

  /// Seconds of the frame that starts at `nowSeconds` (a monotonic clock).
  double Next(double nowSeconds) {
    const double measured = nowSeconds - mLast;
    mLast = nowSeconds;
    if (mFixedDt > 0.0) return mFixedDt;
    if (mResumed) {
      mResumed = false;
      return kNominalFrame;
    }
    return measured;
  }

  /// The application has come back from a pause: the next frame is a nominal one.
  void Resume() { mResumed = true; }

 private:
  double mFixedDt;
  double mLast;
  bool mResumed = false;
};
