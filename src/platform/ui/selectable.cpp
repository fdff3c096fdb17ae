/*
 * Implements the press, tint and activation behaviour of buttons and toggles. Pointer and submit
 * events pass an IsInteractable check before they act, and changes of the control's own state end
 * in ApplyTint, which colours the target graphic. A bound Toggle sends its new value to the
 * property and shows it only when the property's listener calls back.
 */
#include "platform/ui/selectable.h"

#include "platform/scene/loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_parts.h"

// ---- Selectable -----------------------------------------------------------------------------

void Selectable::SetInteractable(bool value) {
  mInteractable = value;
  // Drops a press in progress, so the control does not look pressed when it is made interactable
  // again.
  if (!value) mPressed = false;
  ApplyTint();
}

bool Selectable::IsInteractable() const {
  if (!mInteractable || !isActiveAndEnabled()) return false;
  // Starts at the object itself and climbs to the root; one enabled group that is not interactable
  // blocks everything under it.
  for (const GameObject* o = gameObject(); o; o = o->parent()) {
    const UiParts* parts = FindUiParts(*o);
    if (parts && parts->group && parts->group->enabled() && !parts->group->interactable)
      return false;
  }
  return true;
}

void Selectable::ApplyTint() {
  if (!gameObject()) return;  // a field set while the loader builds the component
  // An explicit targetGraphic wins over the graphic on the same object.
  Graphic* target = targetGraphic;
  if (!target) {
    const UiParts* parts = FindUiParts(*gameObject());
    target = parts ? parts->graphic : nullptr;
  }
  if (!target) return;
  // Disabled takes precedence over pressed.
  target->SetStateTint(!IsInteractable() ? disabledColor : mPressed ? pressedColor : normalColor);
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  mPressed = true;
  ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  // Cleared without an IsInteractable check, so a control disabled during a press is still
  // released.
  mPressed = false;
  ApplyTint();
}

void Selectable::OnEnable() {
  mInteractableBinding.Bind(
      *this, bindInteractable, {BindingType::Bool, false},
      [this](const ObservableBase& o) { SetInteractable(std::get<bool>(o.Get())); });
  ApplyTint();
}

void Selectable::OnDisable() {
  mInteractableBinding.Unbind();
  mPressed = false;
  ApplyTint();
}

template <class T>
void Selectable::DescribeBase(FieldTable<T>& t) {
  // Goes through the setter so that the pressed state and tint follow the value.
  t.AddSetter("interactable", &T::SetInteractable)
      .Add("normalColor", &T::normalColor)
      .Add("pressedColor", &T::pressedColor)
      .Add("disabledColor", &T::disabledColor)
      .Add("targetGraphic", &T::targetGraphic)
      .Add("autoFocus", &T::autoFocus)
      .Add("bindInteractable", &T::bindInteractable);
}

// ---- Button ---------------------------------------------------------------------------------

void Button::Click() {
  onClick.Emit();
  // A listener of onClick may have destroyed this button, so that is checked before the command
  // runs.
  if (!command.empty() && !destroyed()) InvokeCommand(*this, command);
}

void Button::OnPointerDown(const PointerEventData& e) {
  // The base runs first, so listeners of onPointerDown find the button already tinted as pressed.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) onPointerDown.Emit();
}

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) Click();
}

void Button::OnSubmit() {
  if (IsInteractable()) Click();
}

void Button::DescribeFields(FieldTable<Button>& t) {
  DescribeBase(t);
  t.Add("command", &Button::command);
}

// ---- Toggle ---------------------------------------------------------------------------------

void Toggle::SetIsOn(bool value) {
  // Returns without touching mIsOn, so the property stays the one source of the shown state.
  if (mBinding.bound()) {
    mBinding.Write(value);  // the property's listener shows the result
    return;
  }
  Show(value);
}

void Toggle::Show(bool value) {
  // Compared before the assignment, and emitted last, so listeners see the new value and
  // checkmark. Showing the same value again emits nothing.
  const bool changed = value != mIsOn;
  mIsOn = value;
  ShowCheckmark();
  if (changed) onValueChanged.Emit();
}

void Toggle::ShowCheckmark() {
  // If the checkmark were the toggle's own object, switching off would deactivate the toggle
  // itself.
  if (graphic && graphic != gameObject()) graphic->SetActive(mIsOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!mIsOn);
}

void Toggle::OnSubmit() {
  if (IsInteractable()) SetIsOn(!mIsOn);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  mBinding.Bind(*this, bind, {BindingType::Bool, true},
                [this](const ObservableBase& o) { Show(std::get<bool>(o.Get())); });
}

void Toggle::OnDisable() {
  // Undoes OnEnable in reverse: the value binding goes first, then the base's.
  mBinding.Unbind();
  Selectable::OnDisable();
}

void Toggle::DescribeFields(FieldTable<Toggle>& t) {
  DescribeBase(t);
  t.AddSetter("isOn", &Toggle::SetAuthoredIsOn)
      .Add("graphic", &Toggle::graphic)
      .Add("bind", &Toggle::bind);
}
