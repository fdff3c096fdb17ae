/*
 * Checks when Observable and Signal run their listeners and how long a subscription lasts. A write
 * notifies if it changes the value, in subscription order, and a listener stays attached while
 * both its Subscription handle and its source live. Several tests then change things in the middle
 * of a notification: listeners drop or add subscriptions, write the value again or destroy the
 * signal itself. The last test covers the text form of bound values.
 */
#include "platform/binding/observable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class T>
struct ChangeCase {
  T initial;
  std::vector<T> writes;
  int expectedNotifications;
};

template <class T>
int CountNotifications(const ChangeCase<T>& c) {
  Observable<T> o(c.initial);
  int runs = 0;
  // The handle needs a name: a discarded temporary would end the subscription before the first
  // write.
  Subscription s = o.Subscribe([&] { ++runs; });
  for (const T& v : c.writes) o.SetValue(v);
  return runs;
}

}  // namespace

TEST(Observable, NotifiesOnlyRealChanges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Of the six writes, 0→1, 1→2 and 2→0 are changes; the other three repeat the current value.
  EXPECT_EQ(CountNotifications<int>({0, {0, 1, 1, 2, 2, 0}, 3}), 3);
  EXPECT_EQ(CountNotifications<bool>({false, {false, true, true, false}, 2}), 2);
  // 0.0f and -0.0f compare equal, so the step to 0.5 is the one change.
  EXPECT_EQ(CountNotifications<float>({0.0f, {0.0f, -0.0f, 0.5f, 0.5f}, 1}), 1);
  // NaN is unequal even to itself, so a plain comparison would count three changes here. The
  // second NaN must count as a repeat, which leaves 1→NaN and NaN→1.
  EXPECT_EQ(CountNotifications<float>({1.0f, {nan, nan, 1.0f}, 2}), 2);
  EXPECT_EQ(CountNotifications<std::string>({"", {"", "PLAY", "PLAY", "MORE"}, 2}), 2);
}

TEST(Observable, ListenersSeeTheNewValueInSubscriptionOrder) {
  Observable<int> o;
  std::vector<std::string> seen;
  Subscription a = o.Subscribe([&] { seen.push_back("a" + std::to_string(o.value())); });
  Subscription b = o.Subscribe([&] { seen.push_back("b" + std::to_string(o.value())); });
  o.SetValue(7);
  EXPECT_EQ(seen, (std::vector<std::string>{"a7", "b7"}));
}

TEST(Observable, SubscriptionEndsWithItsHandle) {
  Observable<int> o;
  int runs = 0;
  {
    Subscription s = o.Subscribe([&] { ++runs; });
    o.SetValue(1);
    // Moving hands the subscription over without ending or doubling it: the write of 2 runs the
    // listener once, and the one after the block not at all.
    Subscription moved = std::move(s);
    EXPECT_FALSE(s.active());
    EXPECT_TRUE(moved.active());
    o.SetValue(2);
  }
  o.SetValue(3);
  EXPECT_EQ(runs, 2);
}

TEST(Observable, SubscriptionOutlivingItsSourceLapses) {
  Subscription s;
  {
    Observable<bool> o;
    s = o.Subscribe([] {});
    EXPECT_TRUE(s.active());
  }
  EXPECT_FALSE(s.active());
  s.Reset();  // nothing to remove, nothing to crash on
}

// Listeners that change the listener list or the value while a notification runs.
TEST(Observable, ListenersMayChangeSubscriptionsWhileNotified) {
  Observable<int> o;
  std::vector<std::string> seen;
  // Declared ahead of the listeners, which capture these handles by reference and change them
  // while running.
  Subscription self, other, added;
  self = o.Subscribe([&] {
    seen.push_back("self");
    // The lines after this still use the captures, so the running listener must stay alive after
    // its own removal.
    self.Reset();   // removes the running listener
    other.Reset();  // removes one not yet run
    added = o.Subscribe([&] { seen.push_back("added"); });
  });
  other = o.Subscribe([&] { seen.push_back("other"); });
  o.SetValue(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"self"}));
  o.SetValue(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"self", "added"}));
}

TEST(Observable, AListenerSettingTheValueAgainNotifiesOnceMore) {
  Observable<int> o;
  std::vector<int> seen;
  Subscription clamp = o.Subscribe([&] {
    seen.push_back(o.value());
    // The inner write notifies before the outer one returns. It ends there, since 5 is not above
    // 5.
    if (o.value() > 5) o.SetValue(5);
  });
  o.SetValue(9);
  EXPECT_EQ(seen, (std::vector<int>{9, 5}));
  EXPECT_EQ(o.value(), 5);
}

TEST(Signal, ListenerMayDestroyTheSignalsOwner) {
  auto owner = std::make_unique<Signal>();
  int runs = 0;
  Subscription first = owner->Subscribe([&] {
    ++runs;
    owner.reset();
  });
  Subscription second = owner->Subscribe([&] { ++runs; });
  owner->Emit();
  EXPECT_EQ(runs, 2);  // the list outlives its signal until the emit ends
  EXPECT_FALSE(first.active());
}

TEST(BindingValue, TextOfEachKind) {
  EXPECT_EQ(ToText(BindingValue(true)), "true");
  EXPECT_EQ(ToText(BindingValue(-12)), "-12");
  EXPECT_EQ(ToText(BindingValue(0.25f)), "0.25");
  EXPECT_EQ(ToText(BindingValue(std::string("A\nB"))), "A\nB");
}
