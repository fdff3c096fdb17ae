/*
 * Maps each object's address to its UI parts in one shared table that only UiPartsOf adds to.
 */
#include "platform/ui/ui_parts.h"

#include <unordered_map>

namespace {
std::unordered_map<const GameObject*, UiParts>& Parts() {
  static std::unordered_map<const GameObject*, UiParts> parts;
  return parts;
}
}  // namespace

const UiParts* FindUiParts(const GameObject& object) {
  auto& parts = Parts();
  auto it = parts.find(&object);
  return it == parts.end() ? nullptr : &it->second;
}

UiParts& UiPartsOf(const GameObject& object) {
  return Parts()[&object];
}

void ForgetUiPartsIfEmpty(const GameObject& object) {
  auto& parts = Parts();
  auto it = parts.find(&object);
  // An entry left behind could be found by a later object at the same address.
  if (it != parts.end() && it->second.empty()) parts.erase(it);
}
