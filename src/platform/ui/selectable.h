// Selectable widgets: the shared base (interactable, state tints on a target graphic, the first
// focus of the keyboard and the gamepad), Button (click and pointer-down events, a command by name)
// and Toggle (on/off with a checkmark child, two-way bound to a bool property through its setter).
#pragma once

#include <string>

#include "platform/binding/observable.h"
#include "platform/binding/property_binding.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

template <class T>
class FieldTable;
class Graphic;

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SubmitHandler {
 public:
  /// The tints of the target graphic in each state (they multiply its colour).
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// The graphic tinted; empty: the Image or Text on this object.
  Graphic* targetGraphic = nullptr;
  /// The widget the keyboard's and the gamepad's focus starts on when its screen comes up
  /// (UiFocus); a screen without one takes no keys.
  bool autoFocus = false;
  /// Binding path of a bool property that sets `interactable`; empty: none.
  std::string bindInteractable;

  bool interactable() const { return mInteractable; }
  void SetInteractable(bool value);
  /// Interactable, active and enabled, and no CanvasGroup above forbids it.
  bool IsInteractable() const;
  bool pressed() const { return mPressed; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  template <class T>
  static void DescribeBase(FieldTable<T>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { ApplyTint(); }
  void ApplyTint();

 private:
  bool mInteractable = true;
  bool mPressed = false;
  PropertyBinding mInteractableBinding;
};

class Button : public Selectable, public PointerClickHandler {
 public:
  /// Command of the view-model above, invoked on every click; empty: none.
  std::string command;
  /// Click listeners, run by every click before the command.
  Signal onClick;
  /// Runs when an interactable button is pressed down.
  Signal onPointerDown;

  /// Runs the click listeners and the command, as a tap would, without asking whether the
  /// button is interactable and without pointer events.
  void Click();

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnSubmit() override;

  static void DescribeFields(FieldTable<Button>& t);
};

class Toggle : public Selectable, public PointerClickHandler {
 public:
  /// Shown while on, hidden while off (usually a checkmark child).
  GameObject* graphic = nullptr;
  /// Binding path of a writable bool property: the toggle shows it and writes it through its
  /// setter; empty: none.
  std::string bind;
  /// Runs after isOn changed.
  Signal onValueChanged;

  bool isOn() const { return mIsOn; }
  /// Sets the state; when bound, writes through the property's setter and shows what the
  /// property then holds.
  void SetIsOn(bool value);

  void OnPointerClick(const PointerEventData& e) override;
  void OnSubmit() override;

  static void DescribeFields(FieldTable<Toggle>& t);

 protected:
  void Awake() override { ShowCheckmark(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(bool value);
  void ShowCheckmark();
  void SetAuthoredIsOn(bool value) { mIsOn = value; }

  bool mIsOn = false;
  PropertyBinding mBinding;
};
