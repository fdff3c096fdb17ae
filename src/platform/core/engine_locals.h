// Values the game keeps once per running engine in statics: the current engine, its log, the
// active level, the ball, the game manager, ... Each is registered here where it is defined.
// A second engine in the same process (the editor proving a level headless while the game
// shows) runs inside an EngineLocals: Enter swaps every registered value with the one the
// context holds (fresh: value-initialised), Leave swaps them back. Between the two only that
// engine's code runs, on this thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class EngineLocals {
 public:
  /// Registers a static that belongs to one engine; call once per static, at static
  /// initialisation (`const bool registered = EngineLocals::Register(msInstance);`).
  template <class T>
  static bool Register(T& value) {
    Slots().push_back([&value](std::shared_ptr<void>& held) {
      if (!held) held = std::make_shared<T>();
      std::swap(value, *static_cast<T*>(held.get()));
    });
    return true;
  }

  EngineLocals() = default;
  /// Leaves first if entered.
  ~EngineLocals() { Leave(); }
  EngineLocals(const EngineLocals&) = delete;
  EngineLocals& operator=(const EngineLocals&) = delete;

  /// Puts this context's values in place (the outer ones kept here).
  void Enter() {
    if (mEntered) return;
    SwapAll();
    mEntered = true;
  }
  /// Puts the outer values back (this context's kept here for the next Enter).
  void Leave() {
    if (!mEntered) return;
    SwapAll();
    mEntered = false;
  }
  bool entered() const { return mEntered; }

  /// Enters for the scope of one object.
  class Scope {
   public:
    explicit Scope(EngineLocals& locals) : mLocals(locals), mWasEntered(locals.entered()) {
      mLocals.Enter();
    }
    ~Scope() {
      if (!mWasEntered) mLocals.Leave();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    EngineLocals& mLocals;
    bool mWasEntered;
  };

 private:
  using Slot = std::function<void(std::shared_ptr<void>&)>;
  static std::vector<Slot>& Slots() {
    static std::vector<Slot> slots;
    return slots;
  }
  void SwapAll() {
    std::vector<Slot>& slots = Slots();
    mHeld.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i](mHeld[i]);
  }

  std::vector<std::shared_ptr<void>> mHeld;
  bool mEntered = false;
};
