// ViewModelHolder: the component that holds a screen's view-model. Authored with the name of a
// registered view-model type, it creates one when its object is created; code may assign one
// instead (or replace it), and widgets bound beneath it follow the new one.
//
//   {"type": "ViewModelHolder", "viewModel": "GameOverDataContext"}
//
//   auto* vm = screen->GetComponent<ViewModelHolder>()->GetViewModel<GameOverDataContext>();
//   holder->SetViewModel(std::make_shared<PrivacyNoticeDataContext>());
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/binding/observable.h"
#include "platform/binding/view_model.h"
#include "platform/core/object.h"

template <class T>
class FieldTable;
class ReadContext;

/// The name of a registered view-model type; a scene naming an unknown type, or a type that is
/// not a view-model, fails to load with the field's path.
struct ViewModelType {
  std::string name;
  std::function<std::unique_ptr<Object>()> create;  // the registry's factory; empty: none
};
void ReadValue(const nlohmann::json& j, ViewModelType& out, ReadContext& ctx);

class ViewModelHolder : public Component {
 public:
  /// Authored "viewModel": the type created for this holder; empty when code assigns one.
  ViewModelType viewModelType;

  /// The view-model held; nullptr when none is authored and none was assigned. The authored one
  /// is created by Awake, or by the first call here when the object has not been active yet
  /// (a screen authored inactive still has its view-model from the start).
  ViewModel* viewModel();
  /// The same, shared: bindings keep the view-model they are bound to alive until they rebind.
  const std::shared_ptr<ViewModel>& sharedViewModel() {
    viewModel();
    return mViewModel;
  }
  template <class T>
  T* GetViewModel() {
    return dynamic_cast<T*>(viewModel());
  }
  /// Holds `viewModel` from now on (nullptr: none) and tells the bindings beneath to rebind.
  void SetViewModel(std::shared_ptr<ViewModel> viewModel);
  /// Runs after SetViewModel replaced the view-model.
  Subscription OnViewModelChanged(std::function<void()> listener) {
    return mChanged.Subscribe(std::move(listener));
  }

  static void DescribeFields(FieldTable<ViewModelHolder>& t);

 protected:
  void Awake() override { viewModel(); }

 private:
  std::shared_ptr<ViewModel> mViewModel;
  bool mAuthoredCreated = false;  // the authored type was created (or replaced by code)
  Signal mChanged;
};
