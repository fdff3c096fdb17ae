#include "screens/ui_level_scroll_panel.h"

#include <algorithm>
#include <cmath>

#include "gameplay/player.h"
#include "platform/scene/loader.h"

void UILevelScrollPanel::DescribeFields(FieldTable<UILevelScrollPanel>& t) {
  t.Add("scrollIndex", &UILevelScrollPanel::scrollIndex)
      .Add("scrollTo", &UILevelScrollPanel::scrollTo)
      .Add("spacing", &UILevelScrollPanel::spacing)
      .Add("centerElementScale", &UILevelScrollPanel::centerElementScale)
      .Add("elementScale", &UILevelScrollPanel::elementScale)
      .Add("visibleWidth", &UILevelScrollPanel::visibleWidth)
      .Add("elementColor", &UILevelScrollPanel::elementColor)
      .Add("minElementIdx", &UILevelScrollPanel::minElementIdx)
      .Add("maxElementIdx", &UILevelScrollPanel::maxElementIdx)
      .Add("snapSpeed", &UILevelScrollPanel::snapSpeed);
}

UILevelScrollPanel::HandleLayout UILevelScrollPanel::LayoutOf(int i, int count) const {
  const float base = std::floor(scrollIndex);
  const float frac = scrollIndex - base;
  const int h = -(count / 2);  // truncated: 5 handles -> -2, 4 -> -2
  HandleLayout l;
  l.rel = static_cast<float>(i + h) - frac;
  l.position = {l.rel * spacing, 0.0f};
  const float away = std::min(std::fabs(l.rel), 1.0f);
  l.scale = centerElementScale + (elementScale - centerElementScale) * away;
  l.element = static_cast<int>(base) + h + i;
  if (l.element < minElementIdx || l.element > maxElementIdx) {
    l.alpha = 0.0f;
  } else {
    l.alpha = 1.0f - std::min(std::fabs(l.rel) * spacing / (visibleWidth * 0.5f), 1.0f);
  }
  return l;
}

float UILevelScrollPanel::SnapTarget(float target, int minIdx, int maxIdx) {
  const int snapped = std::clamp(RoundHalfToEven(target), minIdx, std::max(minIdx, maxIdx));
  return static_cast<float>(snapped);
}

void UILevelScrollPanel::DoScroll(float delta) {
  const float d = scrollTo - scrollIndex;
  if (std::fabs(d) > delta) {
    scrollIndex += d > 0.0f ? delta : -delta;
  } else {
    scrollIndex = scrollTo;
  }
}

void UILevelScrollPanel::Settle(float dt) {
  if (!mDragging) scrollTo = SnapTarget(scrollTo, minElementIdx, maxElementIdx);
  DoScroll(dt * snapSpeed);
}

void UILevelScrollPanel::Drag(float dx, float canvasScale) {
  // A canvas always scales by a positive factor; a degenerate one moves nothing.
  if (!(canvasScale > 0.0f) || !(spacing > 0.0f)) return;
  const float m = dx / spacing / canvasScale;
  const float lo = static_cast<float>(minElementIdx) - 0.5f;
  const float hi = std::max(lo, static_cast<float>(maxElementIdx) + 0.5f);
  scrollTo = std::clamp(scrollTo - m, lo, hi);
  DoScroll(std::fabs(m));
}
