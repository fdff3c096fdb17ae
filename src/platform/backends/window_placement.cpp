/*
 * Computes window rectangles from plain numbers and keeps no state. One path fits and centres a
 * new portrait window in a usable area; the other tests a saved window against the displays in
 * order and trims it to the first that shows enough of its title bar.
 */
#include "platform/backends/window_placement.h"

#include <algorithm>

namespace {

/// Points of `a`'s width and height that `b` covers.
DesktopRect Overlap(const DesktopRect& a, const DesktopRect& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// How much of the title bar must show for the window to be moved back by hand.
constexpr int kGrabWidth = 64, kGrabHeight = 8;

}  // namespace

DesktopRect LargestPortraitWindow(const DesktopRect& usable, const WindowFrame& frame) {
  const int roomWide = std::max(1, usable.width - frame.left - frame.right);
  const int roomHigh = std::max(1, usable.height - frame.top - frame.bottom);
  int height = roomHigh;
  int width = height * kPortraitWidth / kPortraitHeight;
  // Height leads unless the width does not fit: with room of 450 by 1000 the first try is 562
  // wide, so the result is 450 by 800.
  if (width > roomWide) {
    width = roomWide;
    height = width * kPortraitHeight / kPortraitWidth;
  }
  // The minimum wins over the fit: room 300 high gives 168 by 300, raised to 180 by 320, and the
  // centring then overhangs by 10 at top and bottom.
  width = std::max(width, kMinWindowWidth);
  height = std::max(height, kMinWindowHeight);
  const int x = usable.x + frame.left + (roomWide - width) / 2;
  const int y = usable.y + frame.top + (roomHigh - height) / 2;
  return {x, y, width, height};
}

std::optional<WindowPlacement> RestoredPlacement(const WindowPlacement& saved,
                                                 const std::vector<DesktopRect>& displays,
                                                 const WindowFrame& frame) {
  const DesktopRect& r = saved.rect;
  if (r.width < kMinWindowWidth || r.height < kMinWindowHeight) return std::nullopt;
  const int barHeight = std::max(frame.top, kGrabHeight);
  const DesktopRect bar{r.x, frame.top > 0 ? r.y - frame.top : r.y, r.width, barHeight};
  for (const DesktopRect& d : displays) {
    const DesktopRect seen = Overlap(bar, d);
    if (seen.width < std::min(kGrabWidth, r.width) ||
        seen.height < std::min(kGrabHeight, barHeight))
      continue;
    // Position and fullscreen flag are kept; only the size may shrink, and not below the minimum.
    WindowPlacement placed = saved;
    placed.rect.width =
        std::min(r.width, std::max(kMinWindowWidth, d.width - frame.left - frame.right));
    placed.rect.height =
        std::min(r.height, std::max(kMinWindowHeight, d.height - frame.top - frame.bottom));
    return placed;
  }
  return std::nullopt;
}
