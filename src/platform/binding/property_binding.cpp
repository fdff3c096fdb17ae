/*
 * Connects a widget to a named property and lets it run named commands, both through the nearest
 * holder above it. Bind finds the holder and listens for a new view-model; Resolve, run at once
 * and again on each such change, looks up the property, checks it and passes its value to the
 * callback. Write goes the other way, through the setter. Commands keep no link and repeat the
 * lookup on each call.
 */
#include "platform/binding/property_binding.h"

#include "platform/binding/view_model_holder.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

std::string HierarchyPath(const GameObject& object) {
  std::string path = object.name();
  for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

namespace {

std::string Describe(const Component& owner, const std::string& path) {
  return "UI: object \"" + HierarchyPath(*owner.gameObject()) + "\": binding \"" + path + "\": ";
}

std::string WithArticle(BindingType type) {
  return std::string(type == BindingType::Int ? "an " : "a ") + BindingTypeName(type);
}

std::string ViewModelName(ViewModelHolder& holder) {
  return holder.viewModelType.name.empty() ? std::string("the view-model")
                                           : holder.viewModelType.name;
}

}  // namespace

void PropertyBinding::Bind(Component& owner, const std::string& path, Requirement requirement,
                           OnChange onChange) {
  // Dropping the old link first lets a widget bind again freely; an empty path then leaves it
  // unbound without a log line.
  Unbind();
  if (path.empty()) return;
  mOwner = &owner;
  mPath = path;
  mRequirement = requirement;
  mOnChange = std::move(onChange);
  mHolder = owner.gameObject()->GetComponentInParent<ViewModelHolder>();
  if (!mHolder) {
    owner.gameObject()->host().log().Error(Describe(owner, path) +
                                           "no ViewModelHolder on it or above it");
    return;
  }
  mHolderChanged = mHolder->OnViewModelChanged([this] { Resolve(); });
  Resolve();
}

void PropertyBinding::Resolve() {
  // The listener and the property pointer belong to the old view-model, so both go before the
  // assignment below, which may release its last reference.
  mValueChanged.Reset();
  mProperty = nullptr;
  mViewModel = mHolder->sharedViewModel();
  if (!mViewModel) return;  // waits for the holder's view-model
  const ViewModel::Property* p = mViewModel->FindProperty(mPath);
  const std::string where = Describe(*mOwner, mPath);
  // This and the later failures leave mProperty null but keep the holder subscription, so a later
  // view-model can still bind.
  if (!p) {
    mOwner->gameObject()->host().log().Error(where + ViewModelName(*mHolder) +
                                             " has no property of that name");
    return;
  }
  const BindingType type = p->observable->type();
  if (mRequirement.type && *mRequirement.type != type) {
    mOwner->gameObject()->host().log().Error(where + "expected " + WithArticle(*mRequirement.type) +
                                             " property, " + ViewModelName(*mHolder) + " has " +
                                             WithArticle(type));
    return;
  }
  if (mRequirement.writable && !p->writable()) {
    mOwner->gameObject()->host().log().Error(where + "the property of " + ViewModelName(*mHolder) +
                                             " is read-only; a two-way binding needs a setter");
    return;
  }
  // Set before subscribing and before the first callback, since the listener reads through it and
  // bound() is then already true.
  mProperty = p;
  mValueChanged = p->observable->Subscribe([this] { mOnChange(*mProperty->observable); });
  mOnChange(*p->observable);
}

// Leaves mOnChange in place until the next Bind, so a callback that unbinds its own binding does
// not destroy itself while running.
void PropertyBinding::Unbind() {
  mValueChanged.Reset();
  mHolderChanged.Reset();
  mProperty = nullptr;
  mViewModel.reset();
  mHolder = nullptr;
  mOwner = nullptr;
}

// Also false when the value has another type than the property. Only a binding made with
// Requirement.writable has had its setter checked by Resolve.
bool PropertyBinding::Write(const BindingValue& value) {
  return mProperty && mProperty->set(value);
}

bool InvokeCommand(Component& owner, const std::string& command) {
  auto* holder = owner.gameObject()->GetComponentInParent<ViewModelHolder>();
  const std::string where =
      "UI: object \"" + HierarchyPath(*owner.gameObject()) + "\": command \"" + command + "\": ";
  if (!holder) {
    owner.gameObject()->host().log().Error(where + "no ViewModelHolder on it or above it");
    return false;
  }
  ViewModel* vm = holder->viewModel();
  if (!vm) {
    owner.gameObject()->host().log().Error(where + "the holder has no view-model");
    return false;
  }
  // True means that the command was found and run, not that it had any effect.
  if (!vm->Invoke(command)) {
    owner.gameObject()->host().log().Error(where + ViewModelName(*holder) +
                                           " has no command of that name");
    return false;
  }
  return true;
}
