// UIButtonSound: put on a button; plays a sound when the pointer goes down on it and,
// optionally, when it is clicked. A button that cannot be pressed makes no sound.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

template <class T>
class FieldTable;

class UIButtonSound : public Component, public PointerDownHandler, public PointerClickHandler {
 public:
  std::string m_PointerDownSfx = "Button";  // sound id on pointer-down; empty: none
  std::string m_ClickSfx;                   // sound id on click; empty: none

  static void DescribeFields(FieldTable<UIButtonSound>& t);

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

 private:
  void PlayIfPressable(const std::string& id) const;
};
