// Input state of one frame: keys that went down or up, keys held, touches with their phases.
// The backend feeds it; the game only reads it.
#pragma once

#include <unordered_set>
#include <vector>

#include "platform/math.h"

/// Key codes as the game names them (ASCII for printable keys).
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Return = 13,
  Escape = 27,
  Space = 32,
  Mouse0 = 323,
  JoystickButton0 = 350,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels, origin bottom left
  Vector2 deltaPosition;  // movement during this frame
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  /// Starts a frame: clears this frame's key edges, drops touches that ended, and turns the
  /// others stationary until an event of this frame says otherwise.
  void BeginFrame();

  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  /// A finger touched down, moved, lifted or was cancelled at `position`.
  void TouchDown(int fingerId, Vector2 position);
  void TouchMove(int fingerId, Vector2 position);
  void TouchUp(int fingerId, Vector2 position, bool cancelled = false);
  /// Drops everything held (focus lost).
  void ReleaseAll();

  bool GetKey(KeyCode key) const { return mHeld.count(static_cast<int>(key)) != 0; }
  bool GetKeyDown(KeyCode key) const { return mDown.count(static_cast<int>(key)) != 0; }
  bool GetKeyUp(KeyCode key) const { return mUp.count(static_cast<int>(key)) != 0; }
  const std::vector<Touch>& touches() const { return mTouches; }

 private:
  Touch* Find(int fingerId);

  std::unordered_set<int> mHeld, mDown, mUp;
  std::vector<Touch> mTouches;
  std::vector<int> mEndNextFrame;  // touches that began and ended in one frame
};

/// The game's view of the running engine's input; nothing is held when no engine runs.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static int touchCount();
  static Touch GetTouch(int index);
};
