/*
 * Turns touches into pointer, click and drag calls on UI components, and hands the keys to the
 * focus. Process lays out the canvases first, because hit tests and focus both read the laid-out
 * nodes. Each touch then has a Pointer, created by Down, advanced by Move and closed by Up, that
 * remembers the handlers found at the press. OnInput runs Process and afterwards claims what the
 * UI took, so later handlers can leave it alone.
 */
#include "platform/ui/ui_input.h"

#include "platform/binding/property_binding.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"

namespace {
PointerEventData EventFor(const Touch& t, Vector2 pressPosition, GameObject* target) {
  return {t.fingerId, t.position, t.deltaPosition, pressPosition, target};
}
}  // namespace

void UiInput::OnInput(InputState& input) {
  Process(input, Screen::width(), Screen::height());
  // Claims are made anew on each call for as long as the pointer is kept, including the call in
  // which its touch ends.
  for (const Pointer& p : mPointers)
    if (p.claimed) input.ClaimTouch(p.fingerId);
  if (mSubmitKey != KeyCode::None) input.ClaimKey(mSubmitKey);
}

void UiInput::Process(const InputState& input, int screenWidth, int screenHeight) {
  Canvas::SortedCanvases(mCanvases);
  for (Canvas* c : mCanvases) c->Layout(screenWidth, screenHeight);
  // A touch that ended last frame stays claimed through the frame that reports its end.
  std::erase_if(mPointers, [](const Pointer& p) { return p.ended; });

  for (const Touch& t : input.touches()) {
    // A touch the UI already tracks is still followed when someone else has claimed it, so its
    // handlers get their release.
    if (input.IsTouchClaimed(t.fingerId) && !Find(t.fingerId)) continue;  // an overlay's
    Pointer* p = Find(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        // Up marks the old pointer as ended, so Find passes over it and returns the new one with
        // the same id. Passing true prevents a click.
        if (p) Up(*p, t, true);  // a finger id reused without an end: close the old press
        Down(t);
        break;
      case TouchPhase::Moved:
        if (p) Move(*p, t);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (p) Up(*p, t, t.phase == TouchPhase::Canceled);
        break;
    }
  }
  // Pointers whose touch vanished without an end are dropped.
  std::erase_if(mPointers, [&](const Pointer& p) {
    // A pointer that ended in this call stays, since its touch is still listed; OnInput needs it
    // for the claim.
    for (const Touch& t : input.touches())
      if (t.fingerId == p.fingerId) return false;
    return true;
  });
  // Assigned on every call, so a key from the previous frame does not linger.
  mSubmitKey = mFocus.Process(input, mCanvases);
}

bool UiInput::LocateTap(const std::string& path, int screenWidth, int screenHeight, Vector2& out,
                        std::string& error) {
  Canvas::SortedCanvases(mCanvases);
  for (Canvas* c : mCanvases) {
    c->Layout(screenWidth, screenHeight);
    for (const UiNode& n : c->nodes()) {
      // If several objects share the path, the first in drawing order decides the result.
      if (HierarchyPath(*n.object) != path) continue;
      if (n.alpha <= 0.0f) {
        error = "the UI object \"" + path + "\" is faded out entirely";
        return false;
      }
      out = n.localToScreen.MultiplyPoint(n.localRect.center());
      return true;
    }
  }
  // Not laid out: say whether it exists at all.
  const size_t slash = path.find('/');
  // For "Canvas/Menu/Play" this is "Canvas". Without a slash, find gives npos and substr returns
  // the whole path.
  const std::string rootName = path.substr(0, slash);
  std::vector<Scene*> scenes = mScenes.loadedScenes();
  scenes.push_back(mScenes.persistentScene());
  for (Scene* s : scenes)
    for (GameObject* root : s->GetRootGameObjects()) {
      if (root->name() != rootName) continue;
      // Walks the root's whole tree with an explicit stack; this search serves only to choose
      // between the two error messages.
      std::vector<GameObject*> stack{root};
      while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (HierarchyPath(*o) == path) {
          error = "the UI object \"" + path +
                  "\" is not shown (it or a parent is inactive, "
                  "or it is under no enabled canvas)";
          return false;
        }
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->GetChild(i));
      }
    }
  error = "no UI object \"" + path + "\"";
  return false;
}

const UiNode* UiInput::Raycast(Vector2 screenPoint) const {
  // From the last canvas drawn to the first, so the one on top gets the hit.
  for (auto it = mCanvases.rbegin(); it != mCanvases.rend(); ++it)
    if (const UiNode* hit = (*it)->Raycast(screenPoint)) return hit;
  return nullptr;
}

bool UiInput::TouchClaimed(int fingerId) const {
  // Unlike Find, this also counts ended pointers, so a touch still belongs to the UI in the frame
  // of its release.
  for (const Pointer& p : mPointers)
    if (p.fingerId == fingerId && p.claimed) return true;
  return false;
}

UiInput::Pointer* UiInput::Find(int fingerId) {
  // The result points into mPointers and is invalid once a pointer is added or erased.
  for (Pointer& p : mPointers)
    if (p.fingerId == fingerId && !p.ended) return &p;
  return nullptr;
}

void UiInput::Down(const Touch& t) {
  Pointer p;
  p.fingerId = t.fingerId;
  p.pressPosition = p.lastPosition = t.position;
  const UiNode* hit = Raycast(t.position);
  if (hit) {
    p.claimed = true;
    GameObject* target = hit->object;
    // Press, click and drag handlers are looked up separately and may sit on different objects: a
    // button inside a carousel can take the press and the click while the carousel takes the drag.
    const auto down = FindHandler<PointerDownHandler>(target);
    if (GameObject* object = down.first) {
      ForEachHandler<PointerDownHandler>(*object, [&](PointerDownHandler& h) {
        h.OnPointerDown(EventFor(t, p.pressPosition, object));
      });
    }
    p.pressObject = down.first;
    p.press = down.second;
    const auto click = FindHandler<PointerClickHandler>(target);
    p.clickObject = click.first;
    p.click = click.second;
    p.eligibleForClick = click.first != nullptr;
    const auto drag = FindHandler<DragHandler>(target);
    p.dragObject = drag.first;
    p.drag = drag.second;
  }
  // A touch that hit nothing is kept too, unclaimed and without handlers, so Move and Up call
  // nothing for it.
  mPointers.push_back(p);
}

void UiInput::Move(Pointer& p, const Touch& t) {
  p.lastPosition = t.position;
  // Without a drag handler the threshold does not matter: a finger may slide about within a button
  // and still click it.
  if (!p.drag.get()) return;
  if (!p.dragging) {
    // Measured from the press, not from the last frame: pressed at (100, 100), a move to (105,
    // 108) is about 9.4 and waits, while (106, 108) is exactly 10 and begins the drag.
    if ((t.position - p.pressPosition).Magnitude() < kDragThreshold) return;
    p.dragging = true;
    ForEachHandler<DragHandler>(*p.dragObject, [&](DragHandler& h) {
      h.OnBeginDrag(EventFor(t, p.pressPosition, p.dragObject));
    });
    if (p.press.get() && p.pressObject != p.dragObject) {
      // The drag takes the pointer over: the pressed element lets go without a click.
      ForEachHandler<PointerUpHandler>(*p.pressObject, [&](PointerUpHandler& h) {
        h.OnPointerUp(EventFor(t, p.pressPosition, p.pressObject));
      });
      // Cleared so that Up does not send a second OnPointerUp. When press and drag share one
      // object, the press is kept and released in Up.
      p.press = nullptr;
      p.pressObject = nullptr;
    }
    p.eligibleForClick = false;
  }
  if (!p.drag.get()) return;  // a begin-drag handler may have destroyed it
  // The call that begins the drag also delivers its first OnDrag, so that frame's movement is not
  // lost.
  ForEachHandler<DragHandler>(
      *p.dragObject, [&](DragHandler& h) { h.OnDrag(EventFor(t, p.pressPosition, p.dragObject)); });
}

void UiInput::Up(Pointer& p, const Touch& t, bool cancelled) {
  p.ended = true;
  const Pointer pointer = p;  // handlers may add pointers (invalidating p); keep a copy
  // The release and the end of a drag are delivered for cancelled touches too; only the click
  // depends on cancelled.
  if (pointer.press.get()) {
    ForEachHandler<PointerUpHandler>(*pointer.pressObject, [&](PointerUpHandler& h) {
      h.OnPointerUp(EventFor(t, pointer.pressPosition, pointer.pressObject));
    });
  }
  if (!cancelled && pointer.eligibleForClick && pointer.click.get()) {
    // Tests again at the release point and compares click objects, not the elements hit: going
    // down on a button's label and up on its icon is still a click on the button.
    const UiNode* hit = Raycast(t.position);
    GameObject* clickObject = FindHandler<PointerClickHandler>(hit ? hit->object : nullptr).first;
    if (clickObject && clickObject == pointer.clickObject) {
      GameObject* object = clickObject;  // clang before 16 cannot capture structured bindings
      ForEachHandler<PointerClickHandler>(*object, [&](PointerClickHandler& h) {
        h.OnPointerClick(EventFor(t, pointer.pressPosition, object));
      });
    }
  }
  if (pointer.dragging && pointer.drag.get()) {
    ForEachHandler<DragHandler>(*pointer.dragObject, [&](DragHandler& h) {
      h.OnEndDrag(EventFor(t, pointer.pressPosition, pointer.dragObject));
    });
  }
}
