/*
 * Runs and removes listeners, and turns bound values into text. A Signal and its Subscriptions
 * share one ListenerList: the signal owns it, while a subscription holds a weak pointer and an id,
 * so either may go first. Removing marks an entry, and marked entries are erased once no
 * notification is running, which keeps indices steady while Emit walks the list.
 */
#include "platform/binding/observable.h"

#include <algorithm>
#include <cstdio>

namespace binding_detail {

// Ids start at 1, so the 0 of a default or emptied Subscription matches no entry.
void ListenerList::Remove(int id) {
  for (Entry& e : entries) {
    if (e.id != id || e.removed) continue;
    e.removed = true;
    hasRemoved = true;
    break;
  }
  if (running == 0) Compact();
}

void ListenerList::Compact() {
  if (!hasRemoved) return;
  std::erase_if(entries, [](const Entry& e) { return e.removed; });
  hasRemoved = false;
}

}  // namespace binding_detail

// ---- Subscription ---------------------------------------------------------------------------

Subscription::Subscription(Subscription&& other) noexcept
    : mList(std::move(other.mList)), mId(other.mId) {
  other.mId = 0;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this == &other) return *this;
  // Overwriting the fields alone would leave the old listener registered with no handle to remove
  // it.
  Reset();
  mList = std::move(other.mList);
  mId = other.mId;
  other.mId = 0;
  return *this;
}

void Subscription::Reset() {
  if (auto list = mList.lock()) list->Remove(mId);
  mList.reset();
  mId = 0;
}

bool Subscription::active() const {
  auto list = mList.lock();
  if (!list) return false;
  return std::any_of(list->entries.begin(), list->entries.end(),
                     [&](const auto& e) { return e.id == mId && !e.removed; });
}

// ---- Signal ---------------------------------------------------------------------------------

Signal::~Signal() = default;

Subscription Signal::Subscribe(std::function<void()> listener) {
  if (!mList) mList = std::make_shared<binding_detail::ListenerList>();
  const int id = mList->nextId++;
  const bool empty = !listener;  // an empty function never runs
  // An empty function goes in already marked as removed: active() is false for it, listenerCount()
  // skips it and the next Compact erases it.
  mList->entries.push_back({id, std::move(listener), empty});
  mList->hasRemoved = mList->hasRemoved || empty;
  return Subscription(mList, id);
}

void Signal::Emit() {
  if (!mList) return;
  // Hold the list: a listener may destroy the signal's owner while it runs.
  auto keep = mList;
  binding_detail::ListenerList& list = *keep;
  const size_t count = list.entries.size();  // listeners added now wait for the next Emit
  ++list.running;
  // With three listeners, if the first removes the second and adds a fourth, count stays 3: index
  // 1 is skipped, index 2 runs and index 3 waits.
  for (size_t i = 0; i < count && i < list.entries.size(); ++i) {
    // Removals during the loop only mark entries, so index i still names the same listener.
    if (!list.entries[i].removed) list.entries[i].fn();
  }
  // A nested Emit takes running from 2 to 1 and must not erase, since the outer loop still relies
  // on its index.
  if (--list.running == 0) list.Compact();
}

int Signal::listenerCount() const {
  if (!mList) return 0;
  return static_cast<int>(std::count_if(mList->entries.begin(), mList->entries.end(),
                                        [](const auto& e) { return !e.removed; }));
}

// ---- Values ---------------------------------------------------------------------------------

const char* BindingTypeName(BindingType type) {
  switch (type) {
    case BindingType::Bool:
      return "bool";
    case BindingType::Int:
      return "int";
    case BindingType::Float:
      return "float";
    case BindingType::Text:
      return "text";
  }
  return "?";
}

std::string ToText(const BindingValue& v) {
  switch (TypeOf(v)) {
    case BindingType::Bool:
      return std::get<bool>(v) ? "true" : "false";
    case BindingType::Int:
      return std::to_string(std::get<int>(v));
    case BindingType::Float: {
      char buf[32];
      // Large values switch to an exponent: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::get<float>(v)));
      return buf;
    }
    case BindingType::Text:
      return std::get<std::string>(v);
  }
  return {};
}
