/*
 * Keeps one widget focused for key and gamepad input, and draws a ring round it. Each Process call
 * first runs Collect, which finds the active screen and lists its usable widgets from a cache of
 * every node's handlers. Hiding the ring, browsing, moving the focus and submitting follow in that
 * order, all working on what Collect left behind. AppendRing later reads the focus and the ring
 * flag while drawing.
 */
#include "platform/ui/ui_focus.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_input.h"

namespace {

/// The screen `object` belongs to: its ancestor that is a direct child of the canvas's object
/// (the object itself when it is one).
const GameObject* ScreenOf(const GameObject* object, const GameObject* canvasObject) {
  while (object && object->parent() && object->parent() != canvasObject) object = object->parent();
  // With canvasObject nowhere among the parents, the climb ends at the root of the hierarchy.
  return object;
}

bool IsWithin(const GameObject* object, const GameObject* ancestor) {
  for (; object; object = object->parent())
    if (object == ancestor) return true;
  return false;
}

// A key claimed by an earlier handler counts as not pressed.
bool KeyPressed(const InputState& input, KeyCode key) {
  return input.GetKeyDown(key) && !input.IsKeyClaimed(key);
}

}  // namespace

void UiFocus::CacheHandlers(const std::vector<Canvas*>& canvases) {
  const uint64_t objects =
      canvases.empty() ? 0 : canvases[0]->gameObject()->host().objectsVersion();
  // The cache holds only if the version, the canvases and every node's object match in the same
  // order.
  bool same = objects == mHandlersObjects && canvases.size() == mHandlersCanvases.size();
  size_t k = 0;
  for (size_t i = 0; same && i < canvases.size(); ++i) {
    same = canvases[i] == mHandlersCanvases[i];
    for (const UiNode& n : canvases[i]->nodes()) {
      if (!same) break;
      same = k < mHandlers.size() && mHandlers[k++].object == n.object;
    }
  }
  // Catches nodes missing from the end: with 5 cached and the first 4 still there, all comparisons
  // succeed but k stops at 4.
  if (same && k == mHandlers.size()) return;
  mHandlers.clear();
  mSelectables.clear();
  mHandlersCanvases.assign(canvases.begin(), canvases.end());
  mHandlersObjects = objects;
  for (const Canvas* c : canvases)
    for (const UiNode& n : c->nodes()) {
      NodeHandlers h;
      h.object = n.object;
      // Each node owns a slice of mSelectables: two selectables after three earlier ones give
      // first 3 and count 2. Interactability is left out of the cache because it is asked anew in
      // Collect.
      h.first = mSelectables.size();
      ForEachHandler<SubmitHandler>(*n.object, [&](SubmitHandler& handler) {
        if (auto* s = dynamic_cast<Selectable*>(&handler)) mSelectables.push_back(s);
      });
      h.count = mSelectables.size() - h.first;
      ForEachHandler<BrowseHandler>(*n.object, [&](BrowseHandler& b) { h.browse = &b; });
      mHandlers.push_back(h);
    }
}

void UiFocus::Collect(const std::vector<Canvas*>& canvases) {
  mCandidates.clear();
  mFirst = nullptr;
  mBrowse = nullptr;
  CacheHandlers(canvases);
  // The screen: that of the topmost interactable autoFocus widget.
  const GameObject* screen = nullptr;
  // mHandlers runs in drawing order while this search runs from the top down, so each canvas's
  // slice is found from its end. For canvases of 3 and 2 nodes, the top one covers 3 to 4, then
  // end becomes 3 and the lower one covers 0 to 2.
  size_t end = mHandlers.size();  // one past the last node of the canvas looked at
  for (auto c = canvases.rbegin(); c != canvases.rend() && !screen; ++c) {
    const auto& nodes = (*c)->nodes();
    const size_t begin = end - nodes.size();
    for (size_t i = nodes.size(); i-- > 0 && !screen;) {
      const UiNode& n = nodes[i];
      if (!n.interactable || n.alpha <= 0.0f) continue;
      const NodeHandlers& h = mHandlers[begin + i];
      for (size_t j = h.first; j < h.first + h.count && !mFirst; ++j) {
        Selectable* s = mSelectables[j];
        if (s->autoFocus && s->IsInteractable()) mFirst = s;
      }
      if (mFirst) screen = ScreenOf(n.object, (*c)->gameObject());
    }
    end = begin;
  }
  if (screen != mScreen) mFocused = nullptr;  // a new screen starts on its own first widget
  mScreen = screen;
  // Candidates, mFirst and mBrowse are all empty here, so Process finds nothing to focus or
  // browse.
  if (!screen) return;
  size_t k = 0;
  for (const Canvas* c : canvases) {
    for (const UiNode& n : c->nodes()) {
      const NodeHandlers& h = mHandlers[k++];
      if (!IsWithin(n.object, screen)) continue;
      // The first interactable node in drawing order that has a carousel supplies it. This comes
      // before the alpha test, which applies to focus candidates alone.
      if (!mBrowse && n.interactable) mBrowse = h.browse;
      if (!n.interactable || n.alpha <= 0.0f) continue;
      for (size_t j = h.first; j < h.first + h.count; ++j) {
        Selectable* s = mSelectables[j];
        if (!s->IsInteractable()) continue;
        // Centres are compared in screen pixels, so widgets under differently scaled parents can
        // be measured against each other.
        const Vector3 centre = n.localToScreen.MultiplyPoint(Vector3(n.localRect.center()));
        mCandidates.push_back({s, {centre.x, centre.y}});
      }
    }
  }
}

int UiFocus::IndexOfFocused() const {
  const Selectable* f = mFocused.get();
  for (size_t i = 0; i < mCandidates.size(); ++i)
    if (mCandidates[i].selectable == f) return static_cast<int>(i);
  return -1;
}

KeyCode UiFocus::Process(const InputState& input, const std::vector<Canvas*>& canvases) {
  Collect(canvases);
  // A focused widget that is gone, faded out or no longer interactable is not among the
  // candidates, so the focus falls back to the autoFocus widget.
  if (IndexOfFocused() < 0) mFocused = mFirst;
  // Pointer activity hides the ring before the keys are read, so a move key in the same frame
  // shows it again without moving the focus.
  if (input.pointerMoved()) mRingShown = false;
  for (const Touch& t : input.touches())
    if (t.phase == TouchPhase::Began) mRingShown = false;
  if (!mScreen) return KeyCode::None;

  // Browsing needs no focus ring: the carousel shows where it is.
  const bool left = KeyPressed(input, KeyCode::LeftArrow);
  const bool right = KeyPressed(input, KeyCode::RightArrow);
  if (mBrowse) {
    // Opposite keys held down in the same frame cancel to 0, and a key together with its shoulder
    // button still counts as one step.
    const int step = (right || KeyPressed(input, KeyCode::JoystickButton5) ? 1 : 0) -
                     (left || KeyPressed(input, KeyCode::JoystickButton4) ? 1 : 0);
    if (step != 0) mBrowse->OnBrowse(step);
  }

  Vector2 direction;
  // Later tests overwrite earlier ones: Down beats Up, and a sideways key beats both, so the
  // direction is never diagonal. Up is positive y.
  if (KeyPressed(input, KeyCode::UpArrow)) direction = {0.0f, 1.0f};
  if (KeyPressed(input, KeyCode::DownArrow)) direction = {0.0f, -1.0f};
  if (!mBrowse && left) direction = {-1.0f, 0.0f};
  if (!mBrowse && right) direction = {1.0f, 0.0f};
  const bool tab = KeyPressed(input, KeyCode::Tab);
  if (direction.x != 0.0f || direction.y != 0.0f || tab) {
    if (mRingShown && tab)
      Step(input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift) ? -1 : 1);
    else if (mRingShown)
      Move(direction);
    mRingShown = true;
  }

  // Submitting does not wait for the ring: the first Return both presses the widget and shows the
  // ring. Returning at once limits this to one press per call, even if several of these keys go
  // down together.
  for (KeyCode key : {KeyCode::Return, KeyCode::Space, KeyCode::JoystickButton0}) {
    Selectable* s = mFocused.get();
    if (!KeyPressed(input, key) || !s || !s->IsInteractable()) continue;
    mRingShown = true;
    s->OnSubmit();
    return key;
  }
  return KeyCode::None;
}

// The nearest widget ahead in `direction`, distance sideways counting double, so the widget
// straight below wins over a nearer one off to the side.
void UiFocus::Move(Vector2 direction) {
  const int from = IndexOfFocused();
  if (from < 0) return;
  const Vector2 origin = mCandidates[static_cast<size_t>(from)].centre;
  float best = INFINITY;
  for (const Candidate& c : mCandidates) {
    const Vector2 d = c.centre - origin;
    const float ahead = d.x * direction.x + d.y * direction.y;
    // Skips the focused widget itself, which is 0 ahead, and those level with it or behind. If
    // nothing lies ahead, the focus stays where it is.
    if (ahead <= 1.0f) continue;
    const float aside = std::fabs(d.x * direction.y - d.y * direction.x);
    // Going down from (100, 300), a widget at (100, 200) costs 100, while one at (150, 240) costs
    // 60 + 2 * 50 = 160 and loses although it is nearer. On a tie the earlier in drawing order
    // wins.
    if (ahead + 2.0f * aside < best) {
      best = ahead + 2.0f * aside;
      mFocused = c.selectable;
    }
  }
}

void UiFocus::Step(int step) {
  const int n = static_cast<int>(mCandidates.size());
  const int from = IndexOfFocused();
  if (n == 0 || from < 0) return;
  // The remainder keeps the sign of its left side, hence the added n: from 0 by -1 with 3 widgets
  // gives -1, then 2, the last one.
  mFocused = mCandidates[static_cast<size_t>(((from + step) % n + n) % n)].selectable;
}

void UiFocus::AppendRing(const Canvas& canvas, UiDrawList& out) const {
  const Selectable* focused = mFocused.get();
  if (!mRingShown || !focused) return;
  for (const UiNode& n : canvas.nodes()) {
    if (n.object != focused->gameObject()) continue;
    const float scale = canvas.scaleFactor();
    // Turns the gap from canvas units into the node's local units. With a canvas scale of 2 and a
    // matrix entry of 1, the node's own scale is 0.5 and the gap becomes 20 local units, which is
    // 20 pixels or 10 canvas units. The lower bound avoids dividing by zero for a node scaled to
    // nothing.
    const float gap = kRingGap / std::max(1e-6f, std::fabs(n.localToScreen.At(0, 0)) / scale);
    const Rect r = n.localRect;
    const Vector2 lo{r.x - gap, r.y - gap}, hi{r.x + r.width + gap, r.y + r.height + gap};
    Vector2 corners[4];
    // The corners go row by row, not round the outline.
    const Vector2 local[4] = {lo, {hi.x, lo.y}, {lo.x, hi.y}, hi};
    for (int i = 0; i < 4; ++i) {
      const Vector3 p = n.localToScreen.MultiplyPoint(Vector3(local[i]));
      corners[i] = {p.x, p.y};
    }
    const Vector2 size = hi - lo;
    const float radius = 0.5f * std::min(size.x, size.y);
    const float width = gap * kRingWidth / kRingGap;
    // The wide translucent glow goes first so that the narrow white line is drawn over it.
    out.AddRounded(corners, size, radius, width * 2.0f, Color{0.15f, 0.91f, 1.0f, 0.35f});
    out.AddRounded(corners, size, radius, width, Color{1.0f, 1.0f, 1.0f, 0.95f});
    return;
  }
}
