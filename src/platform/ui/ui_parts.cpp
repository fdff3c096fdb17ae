#include "platform/ui/ui_parts.h"

#include <unordered_map>

#include "platform/core/object.h"

namespace {
std::unordered_map<const GameObject*, UiParts>& Parts() {
  static std::unordered_map<const GameObject*, UiParts> parts;
  return parts;
}
}  // namespace

// The map owns the parts (its nodes never move); each object points at its own.
const UiParts* FindUiParts(const GameObject& object) {
  return object.uiParts();
}

UiParts& UiPartsOf(const GameObject& object) {
  if (!object.uiParts()) object.SetUiParts(&Parts()[&object]);
  return *object.uiParts();
}

void ForgetUiPartsIfEmpty(const GameObject& object) {
  auto& parts = Parts();
  auto it = parts.find(&object);
  if (it != parts.end() && it->second.empty()) {
    parts.erase(it);
    object.SetUiParts(nullptr);
  }
}
