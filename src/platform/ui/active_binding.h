// ActiveBinding: shows or hides an object by a bool property of the view-model above.
//
//   {"type": "ActiveBinding", "bind": "DevBuildLabelVisible", "target": "#devLabel"}
//
// It sits on an object that stays active while its screen shows (the screen itself, say) and
// switches `target`, which must lie beneath it: a binding on the object it hides would stop
// listening the moment it hid it.
#pragma once

#include <string>

#include "platform/binding/property_binding.h"
#include "platform/core/object.h"

template <class T>
class FieldTable;

class ActiveBinding : public Component {
 public:
  std::string bind;              // binding path of a bool property
  GameObject* target = nullptr;  // shown while the property is true (false with `invert`)
  bool invert = false;

  static void DescribeFields(FieldTable<ActiveBinding>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override { mBinding.Unbind(); }

 private:
  PropertyBinding mBinding;
};
