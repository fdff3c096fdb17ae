// How long a window waits after showing a frame so that frames come no faster than the display
// shows them. With vsync the swap itself waits for the display and nothing more is needed; with
// none (or a driver that accepts the swap interval and then ignores it, which shows as swaps
// returning much sooner than a refresh) the window sleeps out the rest of the refresh period.
// No clock here: the caller gives the times, so the rule can be tested on made-up frames.
#pragma once

#include <algorithm>

class FramePacer {
 public:
  /// Presents in a row that came back in under half a period before vsync counts as ignored.
  static constexpr int kFastSwapsForIgnoredVsync = 8;

  /// `vsync`: the swap interval of 1 was accepted. `nowSeconds`: the clock at the start.
  FramePacer(bool vsync, double nowSeconds) : mVsync(vsync), mLast(nowSeconds) {}

  /// A frame has just been shown at `nowSeconds`, the display showing one every `period`
  /// seconds. Returns the seconds to sleep before the next frame starts (0: none). A frame
  /// that ran late is not made up for by shorter ones after it.
  double AfterPresent(double nowSeconds, double period) {
    if (!(period > 0.0)) period = 1.0 / 60.0;
    if (mVsync) {
      mFastSwaps = nowSeconds - mLast < 0.5 * period ? mFastSwaps + 1 : 0;
      if (mFastSwaps >= kFastSwapsForIgnoredVsync) mVsync = false;
      mLast = nowSeconds;
      return 0.0;
    }
    const double due = mLast + period;
    if (nowSeconds >= due) {
      mLast = nowSeconds;
      return 0.0;
    }
    mLast = due;
    return std::min(due - nowSeconds, period);
  }

  /// Whether the swap still waits for the display (false once it showed that it does not).
  bool vsync() const { return mVsync; }
  /// The next frame starts afresh at `nowSeconds` (after a pause, when no frames were shown).
  void Restart(double nowSeconds) {
    mLast = nowSeconds;
    mFastSwaps = 0;
  }

 private:
  bool mVsync;
  double mLast;  // when the last frame was shown (or, pacing, when it was due)
  int mFastSwaps = 0;
};
