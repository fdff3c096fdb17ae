// The view-model base of the UI's data binding: named observable properties (the binding paths),
// change listeners registered by path, and commands invoked by name. A screen's widgets find the
// view-model in the nearest ViewModelHolder above them and bind to it by these names.
//
// A view-model declares its observables as members and names them in its constructor:
//
//   class ConsentDataContext : public ViewModel {
//    public:
//     Observable<bool> agreedProperty;
//     Observable<bool> allAcceptedProperty;
//     Action OnContinue;
//
//     ConsentDataContext() {
//       AddProperty("Agreed", agreedProperty, [this](bool v) { SetAgreed(v); });
//       AddProperty("AllAccepted", allAcceptedProperty);  // read-only for bindings
//       AddCommand("ContinueBtnClick", [this] { RunRepeatable(OnContinue); });
//     }
//     bool Agreed() const { return agreedProperty.value(); }
//     void SetAgreed(bool v) { agreedProperty.SetValue(v); allAcceptedProperty.SetValue(v); }
//   };
//
// and is registered once, by name, in the game's type registration
// (`registry.Register<ConsentDataContext>("ConsentDataContext")`), so that a ViewModelHolder can
// create it from a scene file. Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/binding/observable.h"
#include "platform/core/object.h"

/// A callable without arguments or result that one object hands to another.
using Action = std::function<void()>;

/// One-shot run of an action slot: when the slot holds an action, empties the slot and runs the
/// action. The slot is emptied before the call, so an action that fills the slot again keeps
/// its new content.
void RunOneShot(Action& slot);
/// Repeatable run: when the slot holds an action, runs it and leaves it in place.
void RunRepeatable(const Action& slot);

class ViewModel : public Object {
 public:
  /// A named property: its observable and, when bindings may write it, its setter.
  struct Property {
    std::string path;
    ObservableBase* observable = nullptr;          // non-owning: a member of the view-model
    std::function<bool(const BindingValue&)> set;  // empty: read-only; false: wrong type
    bool writable() const { return static_cast<bool>(set); }
  };

  ViewModel() = default;

  /// The property named `path`, or nullptr. Bindings resolve it once and keep the pointer, which
  /// stays valid as long as the view-model.
  const Property* FindProperty(std::string_view path) const;
  /// Runs `listener` after every real change of the property at `path`. Returns an inactive
  /// subscription when there is no such property.
  Subscription AddListener(std::string_view path, std::function<void()> listener);
  /// The property's value; false when there is no such property.
  bool GetValue(std::string_view path, BindingValue& out) const;
  /// Writes through the property's setter. False when there is no such property, it is
  /// read-only, or `value` is of another type.
  bool SetValue(std::string_view path, const BindingValue& value);

  /// Runs the command named `name`; false when there is none.
  bool Invoke(std::string_view name);
  bool HasCommand(std::string_view name) const;

  const std::vector<Property>& properties() const { return mProperties; }

 protected:
  /// Names `observable` as `path`. With a setter, bindings (a toggle) write through it; without
  /// one they may only read. The observable must be a member of this view-model.
  template <class T>
  void AddProperty(std::string path, Observable<T>& observable,
                   std::type_identity_t<std::function<void(T)>> setter = {});
  void AddCommand(std::string name, std::function<void()> run);

 private:
  struct Command {
    std::string name;
    std::function<void()> run;
  };
  void Add(Property property);

  std::vector<Property> mProperties;
  std::vector<Command> mCommands;
};

template <class T>
void ViewModel::AddProperty(std::string path, Observable<T>& observable,
                            std::type_identity_t<std::function<void(T)>> setter) {
  Property p{std::move(path), &observable, {}};
  if (setter) {
    p.set = [setter = std::move(setter)](const BindingValue& v) {
      const T* value = std::get_if<T>(&v);
      if (!value) return false;
      setter(*value);
      return true;
    };
  }
  Add(std::move(p));
}
