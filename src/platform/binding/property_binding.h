// PropertyBinding: one widget's link to a property of the view-model in the nearest
// ViewModelHolder at or above the widget's object, resolved by its binding path. Widgets bind in
// OnEnable and unbind in OnDisable, so an inactive widget holds no listener and shows the
// current value as soon as it is shown again. A holder that gets a new view-model rebinds them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/binding/observable.h"
#include "platform/binding/view_model.h"

class Component;
class GameObject;
class ViewModelHolder;

/// "Canvas/Screen/Button": the names from the root down to `object`.
std::string HierarchyPath(const GameObject& object);

class PropertyBinding {
 public:
  /// What a binding needs of its property.
  struct Requirement {
    std::optional<BindingType> type;  // empty: any type (a text shows every kind)
    bool writable = false;            // two-way bindings write through the setter
  };
  using OnChange = std::function<void(const ObservableBase&)>;

  PropertyBinding() = default;
  PropertyBinding(const PropertyBinding&) = delete;  // its listeners point at it
  PropertyBinding& operator=(const PropertyBinding&) = delete;

  /// Binds `path` for `owner`, a widget: runs `onChange` now and after every real change.
  /// Problems are logged once per Bind with "UI:" and the object's hierarchy path: no holder
  /// above the object, no property of that name, or one of the wrong type or read-only. A holder
  /// without a view-model yet is not a problem: the binding waits for one.
  void Bind(Component& owner, const std::string& path, Requirement requirement, OnChange onChange);
  void Unbind();
  /// Writes through the property's setter; false when unbound.
  bool Write(const BindingValue& value);
  bool bound() const { return mProperty != nullptr; }

 private:
  void Resolve();

  Component* mOwner = nullptr;  // non-owning: the widget that owns this binding
  std::string mPath;
  Requirement mRequirement;
  OnChange mOnChange;
  ViewModelHolder* mHolder = nullptr;     // non-owning; found on Bind, an ancestor of the owner
  std::shared_ptr<ViewModel> mViewModel;  // kept alive while bound
  const ViewModel::Property* mProperty = nullptr;
  Subscription mValueChanged;
  Subscription mHolderChanged;
};

/// A command by name on the view-model of the nearest holder above `owner`. False (and a "UI:"
/// log line naming the object) when there is no holder, no view-model or no such command.
bool InvokeCommand(Component& owner, const std::string& command);
