// Authored fields: the registry of component and resource types, each with the table of its
// JSON fields (declared once, in the class's DescribeFields), and the readers of one value.
// Only the JSON library's forward declarations come in here, so a component's field table
// does not pull in the parser; the loader (loader.h) builds objects from these tables.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/limits.h"

class ViewModel;
class Material;
class Prefab;
struct Sprite;
class Assets;
class ComponentRegistry;
class ViewModel;

struct LoadError {
  std::string file;
  std::string path;     // JSON path, e.g. objects[3].components[0].halfWidth
  std::string context;  // object "Wall 2", type Wall
  std::string message;  // expected a number, got a string
  std::string ToString() const;
};

/// The values a number accepts, both ends included. Unbounded fields still take only what a
/// float holds (whole-number fields: what 32 bits hold).
struct NumberRange {
  double min = -std::numeric_limits<float>::max();
  double max = std::numeric_limits<float>::max();
};

/// Collects errors and the reference fix-ups of one file while it is read.
class ReadContext {
 public:
  ReadContext(std::string file, Assets& assets, const ComponentRegistry& registry)
      : mFile(std::move(file)), mAssets(assets), mRegistry(registry) {}

  Assets& assets() { return mAssets; }
  const ComponentRegistry& registry() const { return mRegistry; }
  const std::string& file() const { return mFile; }

  /// JSON path segments; Scope pushes one for its lifetime.
  class Scope {
   public:
    Scope(ReadContext& ctx, std::string segment) : mCtx(ctx) {
      ctx.mPath.push_back(std::move(segment));
    }
    ~Scope() { mCtx.mPath.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& mCtx;
  };
  std::string path() const;

  /// The range the numbers being read must keep to, and the most elements a list being read
  /// may have; RangeScope sets them for its lifetime.
  const NumberRange& range() const { return mRange; }
  size_t maxElements() const { return mMaxElements; }
  class RangeScope {
   public:
    RangeScope(ReadContext& ctx, const NumberRange& range, size_t maxElements = kMaxListElements)
        : mCtx(ctx), mSavedRange(ctx.mRange), mSavedMaxElements(ctx.mMaxElements) {
      ctx.mRange = range;
      ctx.mMaxElements = maxElements;
    }
    ~RangeScope() {
      mCtx.mRange = mSavedRange;
      mCtx.mMaxElements = mSavedMaxElements;
    }
    RangeScope(const RangeScope&) = delete;
    RangeScope& operator=(const RangeScope&) = delete;

   private:
    ReadContext& mCtx;
    NumberRange mSavedRange;
    size_t mSavedMaxElements;
  };

  void SetContext(std::string context) { mContext = std::move(context); }

  void Error(std::string message);
  /// An error at a path recorded earlier (reference fix-ups run after the walk).
  void ErrorAt(std::string path, std::string context, std::string message);
  const std::string& context() const { return mContext; }
  /// "expected X, got <json type>".
  void Expected(std::string_view what, const nlohmann::json& got);
  /// "out of range: <value> (expected <what> from <min> to <max>)".
  void OutOfRange(std::string_view what, const nlohmann::json& got, double min, double max);
  const std::vector<LoadError>& errors() const { return mErrors; }
  /// Takes over errors found in another file (a template the file includes).
  void AddErrors(const std::vector<LoadError>& errors);
  bool ok() const { return mErrors.empty(); }

  /// Objects by "id" within the file, filled while building.
  std::unordered_map<std::string, GameObject*>& ids() { return mIds; }
  /// Runs after the whole file is built, with the ids known.
  void Defer(std::function<void(ReadContext&)> fixup);
  void RunFixups();

 private:
  std::string mFile;
  Assets& mAssets;
  const ComponentRegistry& mRegistry;
  /// Keeps `error` unless the file has already given the most errors one file reports.
  void Add(LoadError error);

  std::vector<std::string> mPath;
  NumberRange mRange;
  size_t mMaxElements = kMaxListElements;
  std::string mContext;
  std::vector<LoadError> mErrors;
  std::unordered_map<std::string, GameObject*> mIds;
  std::vector<std::function<void(ReadContext&)>> mFixups;
};

// ---- Reading one authored value ------------------------------------------------------------

void ReadValue(const nlohmann::json& j, bool& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, int& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, float& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, std::string& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, Vector2& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, Vector3& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, Color& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, std::shared_ptr<const Prefab>& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, std::shared_ptr<Material>& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, std::shared_ptr<const Sprite>& out, ReadContext& ctx);
void ReadValue(const nlohmann::json& j, GameObject*& out, ReadContext& ctx);

/// Whether an asset reference's name ("screens/MainMenu") stays inside its folder of the
/// assets: relative, '/'-separated, with no empty, "." or ".." part and no backslash.
bool IsNameInsideAssets(std::string_view name);

/// "#id" of an object that carries a component of type C; resolved once the file is built.
void ReadObjectRef(const nlohmann::json& j, ReadContext& ctx,
                   std::function<bool(GameObject&)> assign, std::string_view typeName);

std::string ComponentTypeName(const ComponentRegistry& registry, std::type_index type);

template <class C>
requires std::is_base_of_v<Component, C>
void ReadValue(const nlohmann::json& j, C*& out, ReadContext& ctx) {
  C** slot = &out;
  ReadObjectRef(
      j, ctx,
      [slot](GameObject& target) {
        *slot = target.GetComponent<C>();
        return *slot != nullptr;
      },
      ComponentTypeName(ctx.registry(), typeid(C)));
}

template <class E>
requires std::is_enum_v<E>
void ReadValue(const nlohmann::json& j, E& out, ReadContext& ctx) {
  int v = static_cast<int>(out);
  ReadValue(j, v, ctx);
  out = static_cast<E>(v);
}

/// The element count of an array value, or an error and false when `j` is not an array.
bool ReadArraySize(const nlohmann::json& j, ReadContext& ctx, size_t& size);
/// Element `i` of an array value whose size ReadArraySize gave.
const nlohmann::json& ArrayElement(const nlohmann::json& j, size_t i);

template <class T>
void ReadValue(const nlohmann::json& j, std::vector<T>& out, ReadContext& ctx) {
  size_t size = 0;
  if (!ReadArraySize(j, ctx, size)) return;
  out.clear();
  out.resize(size);
  for (size_t i = 0; i < size; ++i) {
    ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
    ReadValue(ArrayElement(j, i), out[i], ctx);
  }
}

// ---- Type registry ---------------------------------------------------------------------------

struct FieldInfo {
  std::string key;
  std::function<void(Object&, const nlohmann::json&, ReadContext&)> read;
  NumberRange range;                      // every number in the field's value keeps to it
  bool numeric = false;                   // the value is a number, a vector or a list of them
  size_t maxElements = kMaxListElements;  // of a list value
  /// Reads the field's value into `o`, held to `range` and `maxElements`.
  void Read(Object& o, const nlohmann::json& j, ReadContext& ctx) const {
    ReadContext::RangeScope r(ctx, range, maxElements);
    read(o, j, ctx);
  }
};

/// What a component instantiates at run time: a template, or a copy of an object of its own
/// file, `count` times. The collision-shape limit counts these too.
struct Spawn {
  const Prefab* prefab = nullptr;
  const GameObject* object = nullptr;
  int count = 1;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  bool isComponent = false;
  bool isViewModel = false;  // created by a ViewModelHolder, never loaded as a resource
  std::function<std::unique_ptr<Object>()> create;
  std::vector<FieldInfo> fields;
  /// Collision shapes a loaded component of this type will add (a wall counts the edges of its
  /// outline), for the per-scene limit; empty for types that add none.
  std::function<int(const Object&)> shapes;
  /// What a loaded component of this type instantiates while it runs (its references set);
  /// empty for types that instantiate nothing.
  std::function<void(const Object&, std::vector<Spawn>&)> spawns;
  const FieldInfo* FindField(std::string_view key) const;
};

/// Values made of numbers, the ones a field's range is for (a colour's range is its own).
template <class V>
inline constexpr bool kIsNumeric = std::is_same_v<V, int> || std::is_same_v<V, float> ||
                                   std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3>;
template <class V>
inline constexpr bool kIsNumeric<std::vector<V>> = kIsNumeric<V>;

/// The authored fields of T; T::DescribeFields(FieldTable<T>&) fills it.
template <class T>
class FieldTable {
 public:
  explicit FieldTable(TypeInfo& info) : mInfo(info) {}
  template <class M, class B>
  requires std::is_base_of_v<B, T> FieldTable& Add(const char* key, M B::*member) {
    mInfo.fields.push_back({key,
                            [member](Object& o, const nlohmann::json& j, ReadContext& ctx) {
                              ReadValue(j, static_cast<T&>(o).*member, ctx);
                            },
                            NumberRange{}, kIsNumeric<M>, kMaxListElements});
    return *this;
  }
  /// A field read through a setter, for values that need more than a member assignment.
  template <class V, class B>
  requires std::is_base_of_v<B, T> FieldTable& AddSetter(const char* key, void (B::*setter)(V)) {
    mInfo.fields.push_back({key,
                            [setter](Object& o, const nlohmann::json& j, ReadContext& ctx) {
                              std::remove_cvref_t<V> v{};
                              ReadValue(j, v, ctx);
                              (static_cast<T&>(o).*setter)(v);
                            },
                            NumberRange{}, kIsNumeric<std::remove_cvref_t<V>>, kMaxListElements});
    return *this;
  }
  /// Limits every number of the field added last to [min, max].
  FieldTable& Range(double min, double max) {
    mInfo.fields.back().range = {min, max};
    return *this;
  }
  /// Allows the list field added last at most `count` elements (fewer than kMaxListElements).
  FieldTable& MaxElements(size_t count) {
    mInfo.fields.back().maxElements = count;
    return *this;
  }
  /// How many collision shapes a component will add once read, counted against
  /// kMaxShapesPerScene.
  FieldTable& Shapes(int (*count)(const T&)) {
    mInfo.shapes = [count](const Object& o) { return count(static_cast<const T&>(o)); };
    return *this;
  }
  /// What a component instantiates at run time, counted against kMaxShapesPerScene with the
  /// scene that holds it.
  FieldTable& Spawns(void (*list)(const T&, std::vector<Spawn>&)) {
    mInfo.spawns = [list](const Object& o, std::vector<Spawn>& out) {
      list(static_cast<const T&>(o), out);
    };
    return *this;
  }

 private:
  TypeInfo& mInfo;
};

template <class T>
concept DescribesFields = requires(FieldTable<T>& t) {
  T::DescribeFields(t);
};

class ComponentRegistry {
 public:
  /// Registers a component or resource type under its JSON type name.
  template <class T>
  void Register(std::string name) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.isComponent = std::is_base_of_v<Component, T>;
    info.isViewModel = std::is_base_of_v<ViewModel, T>;
    info.create = [] { return std::make_unique<T>(); };
    if constexpr (DescribesFields<T>) {
      FieldTable<T> table(info);
      T::DescribeFields(table);
    }
    mNames[info.type] = name;
    mTypes[std::move(name)] = std::move(info);
  }
  const TypeInfo* Find(std::string_view name) const;
  /// Every registered type by name.
  const std::unordered_map<std::string, TypeInfo>& types() const { return mTypes; }
  /// The registered name of a type, or empty.
  std::string NameOf(std::type_index type) const;

 private:
  std::unordered_map<std::string, TypeInfo> mTypes;
  std::unordered_map<std::type_index, std::string> mNames;
};

/// What a typed object read from a file is: a component of a scene object, or a resource asset.
enum class ObjectKind { Component, Resource };

/// The one reader of typed objects, {"type": "Name", field: value, ...}, for components and
/// resources alike: the registered type of that kind is made and each field read through its
/// table, with the type added to the errors' context. Errors go to `ctx`: not such an object,
/// an unknown type, an unknown field, a field's own error. Returns nullptr (after an error)
/// when there is no type to make; `type` is the type made.
std::unique_ptr<Object> ReadTypedObject(const nlohmann::json& j, ObjectKind kind, ReadContext& ctx,
                                        const TypeInfo*& type);
