// Change notification for the UI: Signal (a list of listeners run in order of subscription),
// Subscription (the handle that keeps one listener registered) and Observable<T> (a value of
// type bool, int, float or text that runs its listeners only when it really changes).
//
//   Observable<int> level;
//   Subscription s = level.Subscribe([&] { Show(level.value()); });
//   level.SetValue(3);  // runs the listener
//   level.SetValue(3);  // does nothing: the value did not change
//   s.Reset();          // or let `s` go out of scope: the listener is removed
//
// Listeners run synchronously inside the change that fires them, on the main thread. A listener
// may subscribe, unsubscribe (itself or others) or set values while it runs: listeners added
// during a notification first run on the next one; removed ones do not run again.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace binding_detail {
struct ListenerList;
}

/// Keeps one listener registered; removes it when reset, reassigned or destroyed. It holds no
/// ownership of what it listens to: when that is gone first, the subscription simply lapses.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  /// Removes the listener now (nothing happens when it is already gone).
  void Reset();
  /// True while the listener is registered and its source exists.
  bool active() const;

 private:
  friend class Signal;
  Subscription(std::weak_ptr<binding_detail::ListenerList> list, int id)
      : mList(std::move(list)), mId(id) {}

  std::weak_ptr<binding_detail::ListenerList> mList;
  int mId = 0;
};

/// Listeners without arguments, run in subscription order by Emit. A listener that wants data
/// reads it from its source (the observable's value, the toggle's isOn, ...).
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal();

  /// Registers `listener` until the returned subscription is reset or destroyed.
  Subscription Subscribe(std::function<void()> listener);
  /// Runs every listener registered before this call. No allocation.
  void Emit();
  int listenerCount() const;

 private:
  std::shared_ptr<binding_detail::ListenerList> mList;  // made on the first Subscribe
};

/// The kinds of value the UI binds to.
enum class BindingType { Bool, Int, Float, Text };

/// A bound value of any of the kinds, for code that reads or writes properties by path.
using BindingValue = std::variant<bool, int, float, std::string>;

constexpr BindingType TypeOf(const BindingValue& v) {
  return static_cast<BindingType>(v.index());
}
const char* BindingTypeName(BindingType type);
/// The value as text: "true"/"false", decimal integers, floats with up to 6 significant digits.
std::string ToText(const BindingValue& v);

/// What every observable has, whatever its value type: its listeners and its value as a
/// BindingValue.
class ObservableBase {
 public:
  ObservableBase() = default;
  ObservableBase(const ObservableBase&) = delete;
  ObservableBase& operator=(const ObservableBase&) = delete;
  virtual ~ObservableBase() = default;

  /// Registers a listener that runs after every real change of the value.
  Subscription Subscribe(std::function<void()> listener) {
    return mChanged.Subscribe(std::move(listener));
  }
  virtual BindingType type() const = 0;
  virtual BindingValue Get() const = 0;

 protected:
  void NotifyChanged() { mChanged.Emit(); }

 private:
  Signal mChanged;
};

/// A value that notifies its listeners when it changes. T is bool, int, float or std::string.
/// Floats compare exactly; NaN counts as equal to NaN, so a NaN set twice notifies once.
template <class T>
class Observable final : public ObservableBase {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                    std::is_same_v<T, std::string>,
                "Observable holds bool, int, float or std::string");

 public:
  Observable() = default;
  explicit Observable(T initial) : mValue(std::move(initial)) {}

  const T& value() const { return mValue; }
  /// Stores `v` and runs the listeners, unless `v` equals the value held.
  void SetValue(T v) {
    if (Same(mValue, v)) return;
    mValue = std::move(v);
    NotifyChanged();
  }

  BindingType type() const override { return TypeOf(BindingValue(std::in_place_type<T>)); }
  BindingValue Get() const override { return BindingValue(std::in_place_type<T>, mValue); }

 private:
  static bool Same(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>)
      return a == b || (a != a && b != b);  // NaN == NaN
    else
      return a == b;
  }

  T mValue{};
};

namespace binding_detail {
/// The listeners of one Signal. Entries stay in place while a notification runs (std::deque
/// keeps references on push_back), so a listener may add or remove listeners safely; removed
/// entries are erased once no notification is running.
struct ListenerList {
  struct Entry {
    int id;
    std::function<void()> fn;
    bool removed = false;  // the function is kept until Compact: it may be the one running
  };
  std::deque<Entry> entries;
  int nextId = 1;
  int running = 0;  // nested Emit calls in progress
  bool hasRemoved = false;

  void Remove(int id);
  void Compact();
};
}  // namespace binding_detail
