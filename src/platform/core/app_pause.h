// Whether the application is away from its player: the page hidden, the window minimised, the
// app sent to the background, a phone's browser without the focus, the page's own "turn
// upright" overlay, or a pause a test injects. While away the game does not advance (the app
// skips its frames, so no game time passes and nothing moves); audio and music listen here to
// go quiet. Backends set and clear the reasons; listeners hear every change of paused().
#pragma once

#include <functional>
#include <utility>
#include <vector>

class ApplicationPause {
 public:
  enum class Reason : unsigned {
    Hidden = 1u << 0,      // the page or window cannot be seen
    Minimised = 1u << 1,   // the desktop window is minimised
    Background = 1u << 2,  // a phone sent the app behind others
    FocusLost = 1u << 3,   // a phone's or tablet's browser lost the focus
    Page = 1u << 4,        // the page holds the game (the turn-upright overlay)
    Injected = 1u << 5,    // a pause scripted by a test
  };
  /// Called with the new state, right when it changes (in the browser, inside the page's own
  /// event, before any further frame).
  using Listener = std::function<void(bool paused)>;

  /// True while any reason holds.
  bool paused() const { return mReasons != 0; }
  bool has(Reason reason) const { return (mReasons & static_cast<unsigned>(reason)) != 0; }

  /// Sets or clears one reason; listeners hear about it when paused() changes.
  void Set(Reason reason, bool on);

  /// True once after the application came back from a pause: the next frame advances by one
  /// nominal frame, not by the time spent away. Read by the backend's frame clock.
  bool TakeResumed();

  /// Adds a listener; returns its id for RemoveListener.
  int AddListener(Listener listener);
  void RemoveListener(int id);

 private:
  unsigned mReasons = 0;
  bool mResumed = false;
  int mNextId = 1;
  std::vector<std::pair<int, Listener>> mListeners;
};
