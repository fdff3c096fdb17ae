// UiInput: turns the frame's touches (a mouse button is one) and the gamepad's A into UI
// events before the frame's updates. A touch that goes down on a raycast target is claimed by
// the UI for its whole life, so gameplay ignores it; one that goes down elsewhere is the game's.
//
// Per touch: down on the topmost hit element (pointer down to the first handler up its parents),
// up (pointer up to the pressed object), click when it goes up over the object it went down on.
// Past kDragThreshold pixels of movement the drag handler found at the press gets begin drag,
// then drag with each frame's movement, then end drag at the end; starting a drag cancels the
// click of a different pressed object (a button inside a scrolling carousel).
#pragma once

#include <vector>

#include "platform/input/input.h"
#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

class Canvas;
struct UiNode;

class UiInput {
 public:
  /// Screen pixels a pointer must move from where it went down before a drag begins.
  static constexpr float kDragThreshold = 10.0f;

  /// Lays out the canvases for the screen and delivers this frame's events.
  void Process(const InputState& input, int screenWidth, int screenHeight);

  /// Whether the UI owns this touch (it went down on a UI element).
  bool TouchClaimed(int fingerId) const;
  /// Whether the gamepad's A or Return went down this frame and pressed a focused widget.
  bool submitClaimed() const { return mSubmitClaimed; }

  /// The topmost raycast target under `screenPoint` across the laid-out canvases; nullptr if
  /// none. Valid until the next layout.
  const UiNode* Raycast(Vector2 screenPoint) const;

 private:
  struct Pointer {
    int fingerId = 0;
    bool claimed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool ended = false;  // its touch ended this frame; removed at the next Process
    Vector2 pressPosition, lastPosition;
    ComponentRef<Component> press;  // a handler on the pressed object: gone when it is
    ComponentRef<Component> drag;   // a drag handler found at the press
    GameObject* pressObject = nullptr;
    GameObject* dragObject = nullptr;
  };

  void Down(const Touch& touch);
  void Move(Pointer& p, const Touch& touch);
  void Up(Pointer& p, const Touch& touch, bool cancelled);
  void Submit(const InputState& input);
  Pointer* Find(int fingerId);

  std::vector<Canvas*> mCanvases;  // scratch, drawing order
  std::vector<Pointer> mPointers;
  bool mSubmitClaimed = false;
};

/// The first object from `object` up through its parents with a component of handler kind H,
/// and that component; {nullptr, nullptr} when none.
template <class H>
std::pair<GameObject*, Component*> FindHandler(GameObject* object);
/// Calls `fn(handler)` for every enabled component of kind H on `object`.
template <class H, class F>
void ForEachHandler(GameObject& object, F fn);

template <class H>
std::pair<GameObject*, Component*> FindHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->parent()) {
    for (const auto& c : o->components())
      if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()))
        return {o, c.get()};
  }
  return {nullptr, nullptr};
}

template <class H, class F>
void ForEachHandler(GameObject& object, F fn) {
  // By index: a handler may add components to its object.
  for (size_t i = 0; i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    if (H* h = dynamic_cast<H*>(c)) fn(*h);
  }
}
