// Where a desktop window opens: the size and place it had when the game last closed, as long as
// a display still shows it, else the largest window of the game's portrait shape that fits the
// display's usable area (the screen less its panels and docks). Plain rectangles in the
// desktop's coordinates (points, origin top left), so the rules can be tested without a display.
#pragma once

#include <optional>
#include <vector>

/// A rectangle of the desktop, in points, origin top left.
struct DesktopRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DesktopRect&) const = default;
};

/// The window's inside (without the frame the window manager adds), and whether it was
/// fullscreen. The rectangle is the window's size and place when not fullscreen or maximised.
struct WindowPlacement {
  DesktopRect rect;
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

/// The thickness of the window manager's frame on each side (0 where there is none).
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

/// The game's portrait shape, width : height.
inline constexpr int kPortraitWidth = 9, kPortraitHeight = 16;
/// The smallest window the game opens or restores, in points.
inline constexpr int kMinWindowWidth = 180, kMinWindowHeight = 320;

/// The largest 9:16 window whose frame fits `usable`, centred in it.
DesktopRect LargestPortraitWindow(const DesktopRect& usable, const WindowFrame& frame);

/// `saved` if its title bar (the strip just above its top edge, or its top rows without a
/// frame) lies on one of `displays` far enough to be grabbed, its size cut down to fit that
/// display; nullopt when it lies on none (a display that was unplugged, a desktop made
/// smaller) or its size is not usable.
std::optional<WindowPlacement> RestoredPlacement(const WindowPlacement& saved,
                                                 const std::vector<DesktopRect>& displays,
                                                 const WindowFrame& frame);
