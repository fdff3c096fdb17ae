// The registry of component and resource types by JSON type name, and the one reader of typed
// objects that makes them from a file.
#include "platform/scene/loader.h"

using nlohmann::json;

// ---- Registry -------------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view key) const {
  // The pointer goes into the type's own table and is good only while that table is unchanged.
  for (const FieldInfo& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

// The map is keyed by std::string, so the view is copied for the lookup. Registering other types
// later does not move the entry returned.
const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
  auto it = mTypes.find(std::string(name));
  return it == mTypes.end() ? nullptr : &it->second;
}

std::string ComponentRegistry::NameOf(std::type_index type) const {
  auto it = mNames.find(type);
  return it == mNames.end() ? std::string() : it->second;
}

// ---- Typed objects --------------------------------------------------------------------------

std::unique_ptr<Object> ReadTypedObject(const json& j, ObjectKind kind, ReadContext& ctx,
                                        const TypeInfo*& type) {
  const char* what = kind == ObjectKind::Component ? "component" : "resource";
  type = nullptr;
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    ctx.Expected(std::string("a ") + what + " {\"type\": \"Name\", ...}", j);
    return nullptr;
  }
  const std::string typeName = j["type"].get<std::string>();
  const TypeInfo* found = ctx.registry().Find(typeName);
  // A type of the wrong kind is reported just like an unknown one: a component or a view model
  // cannot be loaded as a resource.
  const bool fits =
      found && (kind == ObjectKind::Component ? found->isComponent
                                              : !found->isComponent && !found->isViewModel);
  if (!fits) {
    ReadContext::Scope s(ctx, "type");
    ctx.Error(std::string("unknown ") + what + " type \"" + typeName + "\"");
    return nullptr;
  }
  type = found;
  // Appends to the caller's context, as in: object "Wall 2", type Wall. It is put back after the
  // fields.
  const std::string savedContext = ctx.context();
  ctx.SetContext((savedContext.empty() ? "" : savedContext + ", ") + "type " + typeName);
  std::unique_ptr<Object> obj = type->create();
  // The library keeps object keys sorted, so fields are read, and setters called, in key order
  // rather than file order.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    ReadContext::Scope s(ctx, it.key());
    if (const FieldInfo* f = type->FindField(it.key()))
      f->Read(*obj, it.value(), ctx);
    else
      ctx.Error("unknown field of " + typeName);
  }
  ctx.SetContext(savedContext);
  // Returned even if fields had errors; the caller must check ctx.ok().
  return obj;
}
