// What something drawn was at the end of the last two simulation steps, so that a display frame
// between two steps draws it carried on along its last step's motion: `ahead` steps (0 to 1)
// past the last one. At 60 Hz every frame ends on a step (ahead 0) and is drawn exactly as the
// step left it; at 120 Hz every second frame is drawn half a step on, so the ball, the camera,
// a wall's reveal and the backdrop move in every frame.
//
// Carried on rather than interpolated between the last two steps: interpolation draws the world
// one step late at every rate (16.7 ms of added lag before the player sees a landing), while
// carrying on adds none and misses only in the frames right after the motion turned (a landing,
// a death), by less than one step's motion. A move of more than kJump world units in one step
// is a jump (a wrap across the border, a backdrop tile starting over, a placement): it is drawn
// where it landed.
#pragma once

#include <cmath>

#include "platform/core/math.h"

class StepMotion {
 public:
  /// World units one step may move something and still count as motion.
  static constexpr float kJump = 1.0f;
  /// Floats kept per drawn thing besides its placement.
  static constexpr int kMaxFloats = 2;

  /// The state at the end of step `step` (steps count from 1): its placement and `count` floats.
  void Record(int step, const Matrix4x4& model, const float* floats, int count) {
    const bool continues = mStep > 0 && mStep + 1 == step;
    mPrevious = continues ? mLast : model;
    mLast = model;
    for (int i = 0; i < count && i < kMaxFloats; ++i) {
      mPreviousFloats[i] = continues && i < mCount ? mLastFloats[i] : floats[i];
      mLastFloats[i] = floats[i];
    }
    mCount = count < kMaxFloats ? count : kMaxFloats;
    mStep = step;
  }

  /// `current` carried `ahead` steps on, if the last step recorded is `step` and moved it less
  /// than a jump; otherwise `current` as it is.
  Matrix4x4 Model(const Matrix4x4& current, int step, float ahead) const {
    if (!Moving(step, ahead)) return current;
    const float dx = mLast.m[12] - mPrevious.m[12], dy = mLast.m[13] - mPrevious.m[13];
    if (std::sqrt(dx * dx + dy * dy) > kJump) return current;
    Matrix4x4 out = current;
    for (int i = 0; i < 16; ++i) out.m[i] += ahead * (mLast.m[i] - mPrevious.m[i]);
    return out;
  }

  /// Float `index` (as recorded), `current` carried on like the placement.
  float Float(int index, float current, int step, float ahead) const {
    if (!Moving(step, ahead) || index >= mCount) return current;
    return current + ahead * (mLastFloats[index] - mPreviousFloats[index]);
  }

 private:
  bool Moving(int step, float ahead) const { return ahead > 0.0f && mStep == step; }

  Matrix4x4 mPrevious, mLast;
  float mPreviousFloats[kMaxFloats] = {};
  float mLastFloats[kMaxFloats] = {};
  int mCount = 0;
  int mStep = 0;  // the step mLast ends; 0: none recorded
};
