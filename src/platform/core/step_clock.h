// Turns display frames into fixed simulation steps: each frame's time goes into an accumulator
// and every whole step in it is due. A display at 120 Hz runs one step every second frame, one
// at 45 Hz one or two per frame.
#pragma once

#include <cmath>

class StepClock {
 public:
  /// The most steps one frame of a real clock runs. Three keep a display that drops to 20 Hz
  /// (or to 30 Hz with uneven frames) at full game speed; a longer stall is absorbed instead of
  /// caught up, so the ball never moves more than 50 ms between two pictures unseen. A fixed
  /// frame time (headless, --dt) runs every due step instead: the run repeats exactly whatever
  /// the frame time.
  static constexpr int kMaxStepsPerRealFrame = 3;

  /// `step`: game seconds of one step (> 0).
  explicit StepClock(double step = 1.0 / 60.0) : mStep(step) {}

  double step() const { return mStep; }
  /// A new step length; the time already gathered carries over.
  void SetStep(double step) { mStep = step; }
  /// The most steps one frame runs; 0: every due step.
  void SetMaxStepsPerFrame(int steps) { mMaxSteps = steps; }
  int maxStepsPerFrame() const { return mMaxSteps; }

  /// Adds a display frame of `seconds` and returns how many steps are due in it, at most the
  /// bound; what a stall left over beyond the bound is dropped, keeping the part of a step.
  int Frame(double seconds) {
    mAccumulator += seconds;
    // The tolerance covers rounding only: a 90 Hz frame of exactly 2/3 step, added three times,
    // must make two whole steps.
    const double due = mStep * (1.0 - 1e-9);
    int steps = 0;
    while (mAccumulator >= due) {
      if (mMaxSteps > 0 && steps == mMaxSteps) {
        mAccumulator = std::fmod(mAccumulator, mStep);
        break;
      }
      mAccumulator -= mStep;
      ++steps;
    }
    return steps;
  }

  /// How far the display is past the last step, in steps, 0 to 1.
  double interpolation() const {
    const double f = mAccumulator / mStep;
    return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
  }

 private:
  double mStep;
  double mAccumulator = 0.0;
  int mMaxSteps = 0;
};

/// A fixed frame time given in a few decimals (0.008333 for 120 Hz, 0.011111 for 90 Hz) as the
/// whole ratio p/q of the step it stands for (q up to 12, within 1e-4), so that its steps stay in
/// the same frames for the whole run instead of drifting a frame late; any other time as it is.
inline double SnapToStepRatio(double seconds, double step) {
  const double r = seconds / step;
  for (int q = 1; q <= 12; ++q) {
    const double p = std::round(r * q);
    if (p >= 1.0 && std::abs(r * q - p) <= 1e-4 * p) return step * p / q;
  }
  return seconds;
}
