// Input state of one frame: keys that went down or up, keys held, touches with their phases,
// and which of them a handler of the input step claimed. The backend feeds it; the input step
// claims; the game reads it through Input (platform/front_doors.h), which leaves claims out.
#pragma once

#include <unordered_set>
#include <vector>

#include "platform/core/math.h"

/// Key codes as the game names them (ASCII for printable keys).
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,  // the back key; also the gamepad's B
  Space = 32,
  R = 114,  // letters: the level editor's shortcuts
  Y = 121,
  Z = 122,
  Delete = 127,
  UpArrow = 273,  // the arrow keys; also the gamepad's D-pad
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  Mouse0 = 323,
  JoystickButton0 = 350,  // the gamepad's A
  JoystickButton4 = 354,  // the gamepad's left shoulder
  JoystickButton5 = 355,  // the gamepad's right shoulder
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
  /// The mouse moved this frame, held or not (a hovering mouse makes no touch).
  void PointerMoved() { mPointerMoved = true; }
  bool pointerMoved() const { return mPointerMoved; }

  bool GetKey(KeyCode key) const { return mHeld.count(static_cast<int>(key)) != 0; }
  bool GetKeyDown(KeyCode key) const { return mDown.count(static_cast<int>(key)) != 0; }
  bool GetKeyUp(KeyCode key) const { return mUp.count(static_cast<int>(key)) != 0; }
  const std::vector<Touch>& touches() const { return mTouches; }

  /// Claims a key or a touch for the UI: the game's Input no longer reports it. A claim holds
  /// until the key or finger is lifted (its up frame included), so a press that a button took
  /// never reaches the ball, however long it is held. Claiming what is not down does nothing.
  void ClaimKey(KeyCode key);
  void ClaimTouch(int fingerId);
  bool IsKeyClaimed(KeyCode key) const { return mClaimedKeys.count(static_cast<int>(key)) != 0; }
  bool IsTouchClaimed(int fingerId) const { return mClaimedTouches.count(fingerId) != 0; }

 private:
  Touch* Find(int fingerId);

  std::unordered_set<int> mHeld, mDown, mUp;
  std::vector<Touch> mTouches;
  std::vector<int> mEndNextFrame;  // touches that began and ended in one frame
  bool mPointerMoved = false;
  std::unordered_set<int> mClaimedKeys, mClaimedTouches;  // key codes, finger ids
};
