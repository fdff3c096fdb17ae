/*
 * Slides a row of handles by keeping a position, scrollIndex, apart from its target, scrollTo.
 * Taps and browsing write only the target, a drag also moves the position at once, and each Update
 * snaps the target, steps the position towards it and lays the handles out afresh. Layout depends
 * on the position alone, so a handle keeps no place of its own.
 */
#include "screens/ui_level_scroll_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/player.h"
#include "platform/front_doors.h"
#include "platform/scene/loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_parts.h"
#include "session/game_settings.h"

void UILevelScrollPanel::DescribeFields(FieldTable<UILevelScrollPanel>& t) {
  t.Add("scrollIndex", &UILevelScrollPanel::scrollIndex)
      .Range(-1e6, 1e6)
      .Add("scrollTo", &UILevelScrollPanel::scrollTo)
      .Range(-1e6, 1e6)
      .Add("spacing", &UILevelScrollPanel::spacing)
      .Range(0, 1e5)
      .Add("centerElementScale", &UILevelScrollPanel::centerElementScale)
      .Range(0, 1000)
      .Add("elementScale", &UILevelScrollPanel::elementScale)
      .Range(0, 1000)
      .Add("visibleWidth", &UILevelScrollPanel::visibleWidth)
      .Range(1, 1e5)
      .Add("elementColor", &UILevelScrollPanel::elementColor)
      .Add("minElementIdx", &UILevelScrollPanel::minElementIdx)
      .Range(0, 1e6)
      .Add("maxElementIdx", &UILevelScrollPanel::maxElementIdx)
      .Range(0, 1e6)
      .Add("snapSpeed", &UILevelScrollPanel::snapSpeed)
      .Range(0, 1e4);
}

// With the default fields, scrollIndex 2.25 and handle 3 of 5: base 2, frac 0.25 and h -2 give rel
// 0.75, so x is 60, the scale 0.1875, the element 3 and alpha 1 - 60/128, about 0.53.
UILevelScrollPanel::HandleLayout UILevelScrollPanel::LayoutOf(int i, int count) const {
  // Rounding down rather than towards zero keeps frac in [0, 1) below zero too, where a drag can
  // lead: -0.25 gives base -1 and frac 0.75.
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
  // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4. The inner max keeps the bounds
  // ordered, which std::clamp requires; a reversed range settles on minIdx.
  const int snapped = std::clamp(RoundHalfToEven(target), minIdx, std::max(minIdx, maxIdx));
  return static_cast<float>(snapped);
}

void UILevelScrollPanel::DoScroll(float delta) {
  const float d = scrollTo - scrollIndex;
  // A gap no larger than the step is closed by assignment, so the position neither overshoots nor
  // trembles around the target.
  if (std::fabs(d) > delta) {
    scrollIndex += d > 0.0f ? delta : -delta;
  } else {
    scrollIndex = scrollTo;
  }
}

void UILevelScrollPanel::Settle(float dt) {
  // During a drag the target may rest between elements. Otherwise snapping each time also pulls it
  // back when the range has been changed from outside.
  if (!mDragging) scrollTo = SnapTarget(scrollTo, minElementIdx, maxElementIdx);
  DoScroll(dt * snapSpeed);
}

void UILevelScrollPanel::Drag(float dx, float canvasScale) {
  // A canvas always scales by a positive factor; a degenerate one moves nothing.
  if (!(canvasScale > 0.0f) || !(spacing > 0.0f)) return;
  // Pixels become elements: 40 pixels at spacing 80 and canvas scale 2 make 0.25.
  const float m = dx / spacing / canvasScale;
  // The target may be pulled half an element past either end; the snap after release brings it
  // back, so with a range of 0 to 7, 7.5 returns to 7.
  const float lo = static_cast<float>(minElementIdx) - 0.5f;
  const float hi = std::max(lo, static_cast<float>(maxElementIdx) + 0.5f);
  scrollTo = std::clamp(scrollTo - m, lo, hi);
  // The position moves as far as the finger did in the same event; Settle closes whatever gap
  // remains.
  DoScroll(std::fabs(m));
}

bool UILevelScrollPanel::TakesPresses() const {
  for (const GameObject* o = gameObject(); o; o = o->parent()) {
    const UiParts* parts = FindUiParts(*o);
    // A disabled group does not block, and one blocking group at any level is enough.
    if (parts && parts->group && parts->group->enabled() && !parts->group->interactable)
      return false;
  }
  return true;
}

void UILevelScrollPanel::OnBeginDrag(const PointerEventData& /*e*/) {
  if (TakesPresses()) BeginDrag();
}

void UILevelScrollPanel::OnDrag(const PointerEventData& e) {
  if (TakesPresses()) Drag(e.delta.x, CanvasScale());
}

// Unlike the other handlers this one does not ask TakesPresses: a drag begun before a group was
// locked must still end, or mDragging would stay set and the target would never snap.
void UILevelScrollPanel::OnEndDrag(const PointerEventData& /*e*/) {
  EndDrag();
}

void UILevelScrollPanel::OnPointerClick(const PointerEventData& e) {
  if (!mRectTransform || !(spacing > 0.0f) || !TakesPresses()) return;
  const Vector2 local = mRectTransform->localToScreen().Inverse().MultiplyPoint(e.position);
  // Measuring from the rectangle's centre makes the result independent of the pivot. A tap 85
  // units to the right at spacing 80 gives rel 1.06.
  const float rel = (local.x - mRectTransform->rect().center().x) / spacing;
  if (std::fabs(rel) < 0.5f) return;  // the centre handle is already the selection
  // Counted from the position, not the target, because the tap refers to the handles as they stand
  // now, even in mid-slide.
  scrollTo = SnapTarget(scrollIndex + rel, minElementIdx, maxElementIdx);
}

void UILevelScrollPanel::OnBrowse(int step) {
  if (!TakesPresses()) return;
  // Starting from the target lets quick presses add up while the position is still catching up.
  scrollTo =
      SnapTarget(std::round(scrollTo) + static_cast<float>(step), minElementIdx, maxElementIdx);
}

void UILevelScrollPanel::Awake() {
  mRectTransform = GetComponent<RectTransform>();
}

void UILevelScrollPanel::Start() {
  GameObject& self = *gameObject();
  mScrollHandles.clear();
  for (int i = 0; i < self.childCount(); ++i) {
    GameObject& child = *self.GetChild(i);
    Handle h;
    h.rect = child.GetComponent<RectTransform>();
    if (!h.rect) continue;  // not a UI rectangle: not a handle
    h.image = child.GetComponent<Image>();
    h.number = child.GetComponentInChildren<Text>(true);
    mScrollHandles.push_back(h);
  }
  // Zero time snaps the target without advancing the position, so the first layout shows the
  // authored place.
  Settle(0.0f);
  LayOutHandles();
}

void UILevelScrollPanel::Update() {
  Settle(Time::deltaTime());
  LayOutHandles();
}

void UILevelScrollPanel::LayOutHandles() {
  const int count = handleCount();
  for (int i = 0; i < count; ++i) {
    Handle& h = mScrollHandles[static_cast<size_t>(i)];
    const HandleLayout l = LayoutOf(i, count);
    h.rect->anchoredPosition = l.position;
    h.rect->transform().SetLocalScale({l.scale, l.scale, 1.0f});
    if (h.image) {
      // Each chapter's levels wear its colour, so the carousel shows where chapters begin.
      const Color c = ElementColor(l.element);
      h.image->color = {c.r, c.g, c.b, l.alpha};
    }
    if (!h.number) continue;
    Color c = h.number->color;
    c.a = l.alpha;
    h.number->color = c;
    // The text is set only when the handle takes over another element, not on every frame.
    if (h.shownElement != l.element) {
      h.shownElement = l.element;
      h.number->SetText(std::to_string(l.element + 1));
    }
  }
}

Color UILevelScrollPanel::ElementColor(int element) const {
  const GameSettings* settings = GameSettings::Instance();
  // Levels count from 1 and elements from 0. Missing settings give chapter 0, so the pointer is
  // used below only when it is set.
  const int chapter = settings ? settings->ChapterOfLevel(element + 1) : 0;
  return chapter > 0 ? settings->chapterColor(chapter) : elementColor;
}

float UILevelScrollPanel::CanvasScale() const {
  const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  return canvas ? canvas->scaleFactor() : 1.0f;
}
