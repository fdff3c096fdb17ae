/*
 * Keeps a view-model's properties and commands in two lists and finds them by exact name with a
 * linear search, so outside code can read, write, observe and invoke by text alone. An unknown
 * name is reported through the return value, not logged here.
 */
#include "platform/binding/view_model.h"

#include <cassert>

void RunOneShot(Action& slot) {
  if (!slot) return;
  // The slot is emptied before the call, so the action may refill it or trigger it again without
  // running twice.
  Action run = std::move(slot);
  slot = nullptr;
  run();
}

void RunRepeatable(const Action& slot) {
  if (!slot) return;
  Action run = slot;  // the action may replace the slot while it runs
  run();
}

void ViewModel::Add(Property property) {
  // The assert is gone in builds with NDEBUG; the first property of that name would then win every
  // lookup.
  assert(!FindProperty(property.path) && "a view-model names two properties alike");
  mProperties.push_back(std::move(property));
}

void ViewModel::AddCommand(std::string name, std::function<void()> run) {
  assert(!HasCommand(name) && "a view-model names two commands alike");
  mCommands.push_back({std::move(name), std::move(run)});
}

const ViewModel::Property* ViewModel::FindProperty(std::string_view path) const {
  for (const Property& p : mProperties)
    if (p.path == path) return &p;
  return nullptr;
}

Subscription ViewModel::AddListener(std::string_view path, std::function<void()> listener) {
  const Property* p = FindProperty(path);
  if (!p) return {};
  return p->observable->Subscribe(std::move(listener));
}

bool ViewModel::GetValue(std::string_view path, BindingValue& out) const {
  const Property* p = FindProperty(path);
  if (!p) return false;
  out = p->observable->Get();
  return true;
}

bool ViewModel::SetValue(std::string_view path, const BindingValue& value) {
  const Property* p = FindProperty(path);
  // A read-only property yields false without its setter being called.
  return p && p->writable() && p->set(value);
}

bool ViewModel::Invoke(std::string_view name) {
  for (const Command& c : mCommands) {
    if (c.name != name) continue;
    auto run = c.run;  // a command may add commands (growing the list) while it runs
    run();
    return true;
  }
  return false;
}

bool ViewModel::HasCommand(std::string_view name) const {
  for (const Command& c : mCommands)
    if (c.name == name) return true;
  return false;
}
