// The view-model of type T held by a screen object's holder, or nullptr (no holder, none held,
// or one of another type).
#pragma once

#include "platform/binding/view_model_holder.h"
#include "platform/core/object.h"

template <class T>
T* ViewModelOf(GameObject& screen) {
  auto* holder = screen.GetComponent<ViewModelHolder>();
  return holder ? holder->GetViewModel<T>() : nullptr;
}
