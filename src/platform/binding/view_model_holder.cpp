/*
 * Turns an authored view-model name into a factory, then creates the view-model the first time it
 * is asked for. An instance assigned by code takes precedence over the authored type, and only
 * such an assignment notifies listeners.
 */
#include "platform/binding/view_model_holder.h"

#include "platform/scene/loader.h"

void ReadValue(const nlohmann::json& j, ViewModelType& out, ReadContext& ctx) {
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.Expected("the name of a view-model type", j);
  const std::string name = j.get<std::string>();
  if (name.empty()) return;
  const TypeInfo* type = ctx.registry().Find(name);
  if (!type || !type->isViewModel)
    return ctx.Error("\"" + name + "\" is not a registered view-model type");
  out.name = name;
  out.create = type->create;
}

ViewModel* ViewModelHolder::viewModel() {
  if (!mAuthoredCreated && !mViewModel && viewModelType.create) {
    // Set before the factory runs, so a nested call gets nullptr instead of creating a second
    // instance.
    mAuthoredCreated = true;
    std::unique_ptr<Object> made = viewModelType.create();
    mViewModel.reset(static_cast<ViewModel*>(made.release()));  // isViewModel was checked
  }
  return mViewModel.get();
}

void ViewModelHolder::SetViewModel(std::shared_ptr<ViewModel> viewModel) {
  // Holds for nullptr too: the authored type is then never created here.
  mAuthoredCreated = true;  // code decides from now on
  if (viewModel == mViewModel) return;
  mViewModel = std::move(viewModel);
  mChanged.Emit();
}

void ViewModelHolder::DescribeFields(FieldTable<ViewModelHolder>& t) {
  t.Add("viewModel", &ViewModelHolder::viewModelType);
}
