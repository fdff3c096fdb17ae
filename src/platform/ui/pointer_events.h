// Pointer events of the UI. A component receives an event kind by deriving from its handler
// interface; UiInput delivers each event to every handler of that kind on the first object,
// from the element under the pointer up through its parents, that has one.
#pragma once

#include "platform/core/math.h"

class GameObject;

struct PointerEventData {
  int pointerId = 0;             // the touch's finger id
  Vector2 position;              // screen pixels, origin lower left
  Vector2 delta;                 // screen pixels moved since the previous event of this pointer
  Vector2 pressPosition;         // where the pointer went down
  GameObject* target = nullptr;  // the object whose handlers receive this event (non-owning)
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  /// The pointer went down on this object or a child without a pointer-down handler.
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  /// The pointer that went down here went up, or a drag took it over.
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  /// The pointer went down and up on this object without dragging.
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  /// The pointer that went down here moved past the drag threshold.
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
  /// Every movement of the dragging pointer; `delta` is the movement in screen pixels.
  virtual void OnDrag(const PointerEventData& e) = 0;
  /// The dragging pointer went up (or was cancelled).
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

class SubmitHandler {
 public:
  virtual ~SubmitHandler() = default;
  /// Return, Space or the gamepad's A was pressed while this object had the focus.
  virtual void OnSubmit() = 0;
};

/// A list that the keys browse (a carousel): Left and Right, and the gamepad's D-pad and
/// shoulders, step through it wherever the focus is on its screen.
class BrowseHandler {
 public:
  virtual ~BrowseHandler() = default;
  /// Step `step` elements on (negative: back).
  virtual void OnBrowse(int step) = 0;
};
