// UiInput: turns the frame's touches (a mouse button is one) into UI events before the frame's
// updates, and the keys and the gamepad's buttons into moves and presses of the focus (UiFocus). A
// touch that goes down on a raycast target is claimed by the UI for its whole life, so gameplay
// ignores it; one that goes down elsewhere is the game's.
//
// Per touch: down on the topmost hit element (pointer down to the first handler up its parents),
// up (pointer up to the same object), click when it goes up over the click handler it went down
// on. Past kDragThreshold pixels of movement the drag handler found at the press gets begin
// drag, then drag with each frame's movement, then end drag at the end; a drag cancels the
// click (a button inside a scrolling carousel does not fire when the carousel is dragged).
#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/input_router.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_focus.h"

class Canvas;
class SceneManager;
struct UiNode;

class UiInput : public InputHandler {
 public:
  /// Its place in the input step: below full-screen overlays (an advert), above the game.
  static constexpr int kOrder = 100;

  /// Screen pixels a pointer must move from where it went down before a drag begins.
  static constexpr float kDragThreshold = 10.0f;

  /// `scenes`: where LocateTap looks for an object that is not laid out (not owned).
  explicit UiInput(const SceneManager& scenes) : mScenes(scenes) {}

  /// The input step: Process for the current screen, then claims the touches that went down
  /// on the UI and the key that pressed a focused widget.
  void OnInput(InputState& input) override;
  /// Lays out the canvases for the screen and delivers this frame's events. Touches or keys an
  /// earlier handler claimed are left alone.
  void Process(const InputState& input, int screenWidth, int screenHeight);

  /// Whether the UI owns this touch (it went down on a UI element).
  bool TouchClaimed(int fingerId) const;
  /// The key (Return, Space or the gamepad's A) that pressed a focused widget this frame, or
  /// None.
  KeyCode submitKey() const { return mSubmitKey; }
  /// The keyboard's and the gamepad's focus.
  const UiFocus& focus() const { return mFocus; }

  /// Where a tap on the UI object at `path` ("Canvas/Screen/Button", names from the canvas's
  /// root object down) goes: the centre of its rectangle, in screen pixels, after laying the
  /// canvases out for the screen. False with `error` set when no such object exists or it is
  /// not shown (inactive, under no enabled canvas, or faded out entirely).
  bool LocateTap(const std::string& path, int screenWidth, int screenHeight, Vector2& out,
                 std::string& error);

  /// The topmost raycast target under `screenPoint` across the laid-out canvases; nullptr if
  /// none. Valid until the next layout.
  const UiNode* Raycast(Vector2 screenPoint) const;

 private:
  const SceneManager& mScenes;
  struct Pointer {
    int fingerId = 0;
    bool claimed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool ended = false;  // its touch ended this frame; removed at the next Process
    Vector2 pressPosition, lastPosition;
    // Found from the element hit at the press, each the first object up its parents with a
    // handler of the kind; the component refs tell when a handler (and so its object) is gone.
    ComponentRef<Component> press, click, drag;
    GameObject* pressObject = nullptr;  // pointer down and up
    GameObject* clickObject = nullptr;  // clicked if the pointer goes up over it
    GameObject* dragObject = nullptr;
  };

  void Down(const Touch& touch);
  void Move(Pointer& p, const Touch& touch);
  void Up(Pointer& p, const Touch& touch, bool cancelled);
  Pointer* Find(int fingerId);

  std::vector<Canvas*> mCanvases;  // scratch, drawing order
  std::vector<Pointer> mPointers;
  KeyCode mSubmitKey = KeyCode::None;
  UiFocus mFocus;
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
