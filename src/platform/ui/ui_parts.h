// The UI components of one object, found without searching its component list: each UI
// component enters itself here when it wakes and leaves when it is destroyed, so the per-frame
// walk over a canvas looks parts up by object instead of casting every component.
#pragma once

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;

struct UiParts {
  RectTransform* rect = nullptr;  // all non-owning: the object owns its components
  Graphic* graphic = nullptr;     // the one Image or Text of the object
  CanvasGroup* group = nullptr;
  Canvas* canvas = nullptr;
  bool empty() const { return !rect && !graphic && !group && !canvas; }
};

/// The parts of `object`, or nullptr when it has none.
const UiParts* FindUiParts(const GameObject& object);
/// The parts of `object`, made on first use; for the components' Awake.
UiParts& UiPartsOf(const GameObject& object);
/// Clears `slot` of `object`'s parts if it still holds `self`; for the components' OnDestroy.
template <class T>
void LeaveUiParts(const GameObject& object, T* UiParts::*slot, const T* self);
void ForgetUiPartsIfEmpty(const GameObject& object);

template <class T>
void LeaveUiParts(const GameObject& object, T* UiParts::*slot, const T* self) {
  UiParts& parts = UiPartsOf(object);
  if (parts.*slot == self) parts.*slot = nullptr;
  ForgetUiPartsIfEmpty(object);
}
