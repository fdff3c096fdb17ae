/*
 * Checks the target when enabled, then binds a bool property whose value sets the target's active
 * state.
 */
#include "platform/ui/active_binding.h"

#include "platform/core/log.h"
#include "platform/scene/loader.h"

void ActiveBinding::OnEnable() {
  if (!target) {
    gameObject()->host().log().Error("UI: object \"" + HierarchyPath(*gameObject()) +
                                     "\": ActiveBinding has no \"target\"");
    return;
  }
  // The walk starts at the object itself, so a target equal to it is refused like an ancestor.
  for (const GameObject* o = gameObject(); o; o = o->parent()) {
    if (o != target) continue;
    gameObject()->host().log().Error(
        "UI: object \"" + HierarchyPath(*gameObject()) +
        "\": ActiveBinding's target must lie beneath it, not be it or above it");
    return;
  }
  mBinding.Bind(*this, bind, {BindingType::Bool, false}, [this](const ObservableBase& o) {
    // `!=` flips the value when `invert` is set: true then deactivates the target.
    target->SetActive(std::get<bool>(o.Get()) != invert);
  });
}

void ActiveBinding::DescribeFields(FieldTable<ActiveBinding>& t) {
  t.Add("bind", &ActiveBinding::bind)
      .Add("target", &ActiveBinding::target)
      .Add("invert", &ActiveBinding::invert);
}
