// Scripted input for runs without a person (--input FILE|-): one JSON object per line,
//   {"frame": N, "tap": "Canvas/Screen/Button"}   finger 0 down at the centre of that UI object
//                                                 on frame N and up on frame N + 1
//   {"frame": N, "touch": "down"|"move"|"up", "x": FX, "y": FY}
//                                                 finger 0 at a fraction of the window,
//                                                 -1 to 2 (0 to 1 inside it), origin top left
//   {"frame": N, "key": "Escape"|"Space"|"Return"|"Tab"|"Shift"|"Up"|"Down"|"Left"|"Right",
//    "down": true|false}
//   {"frame": N, "button": "A"|"B"|"DPadUp"|"DPadDown"|"DPadLeft"|"DPadRight"|"LeftShoulder"|
//    "RightShoulder", "down": true|false}      the gamepad's buttons, as the keys the window
//                                                 makes of them (B is the back key, Escape)
// Frames are 1-based, as in --hold, and at most 2147483646 (INT_MAX - 1). Everything goes
// through the real input path: the input
// step, the UI's hit testing (a blocking overlay still blocks a tap) and the game's Input.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

class InputState;
class UiInput;

class InputScript {
 public:
  struct Event {
    enum class Kind { Tap, TouchDown, TouchMove, TouchUp, TapUp, KeyDown, KeyUp };
    int frame = 0;
    Kind kind = Kind::Tap;
    std::string target;  // the tap's UI object
    Vector2 fraction;    // touches: fraction of the window, origin top left
    int key = 0;         // KeyCode
    int line = 0;        // 1-based line of the script, for errors
  };

  /// Parses the script's text; false with `error` set to "LINE: what is wrong".
  bool Parse(const std::string& text, std::string& error);
  /// Whether Space is held in `frame` by the script (down on its frame, up from its up frame).
  bool SpaceHeld(int frame) const;
  /// Feeds `frame`'s events other than Space into `input` for a screen of the given pixels.
  /// False with `error` set when a tap names a UI object that does not exist or is not shown.
  bool Apply(int frame, InputState& input, UiInput& ui, int screenWidth, int screenHeight,
             std::string& error);
  bool empty() const { return mEvents.empty(); }

 private:
  std::vector<Event> mEvents;                   // in frame order, then line order
  std::vector<std::pair<int, int>> mSpaceHeld;  // [down frame, up frame) ranges
  Vector2 mTapAt;                               // where the last tap went down, pixels
};
