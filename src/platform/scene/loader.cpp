#include "platform/scene/loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/audio/audio_source.h"
#include "platform/binding/view_model_holder.h"
#include "platform/core/files.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/limits.h"
#include "platform/ui/register.h"

using nlohmann::json;

// ---- Errors and context ---------------------------------------------------------------------

std::string LoadError::ToString() const {
  std::string s = file;
  if (!path.empty()) s += ": " + path;
  if (!context.empty()) s += " (" + context + ")";
  return s + ": " + message;
}

std::string FormatErrors(const std::vector<LoadError>& errors) {
  std::string out;
  for (const LoadError& e : errors) {
    if (!out.empty()) out += "\n";
    out += e.ToString();
  }
  return out;
}

std::string ReadContext::path() const {
  std::string p;
  for (const std::string& seg : mPath) {
    if (!p.empty() && seg.front() != '[') p += '.';
    p += seg;
  }
  return p;
}

void ReadContext::Error(std::string message) {
  ErrorAt(path(), mContext, std::move(message));
}

void ReadContext::ErrorAt(std::string path, std::string context, std::string message) {
  Add({mFile, std::move(path), std::move(context), std::move(message)});
}

void ReadContext::AddErrors(const std::vector<LoadError>& errors) {
  for (const LoadError& e : errors) Add(e);
}

void ReadContext::Add(LoadError error) {
  if (mErrors.size() > kMaxErrorsPerFile) return;
  if (mErrors.size() == kMaxErrorsPerFile) {
    mErrors.push_back(
        {mFile, "", "",
         "more errors; only the first " + std::to_string(kMaxErrorsPerFile) + " are shown"});
    return;
  }
  mErrors.push_back(std::move(error));
}

static const char* JsonKind(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_float:
      return "a fractional number";
    default:
      return "a number";
  }
}

void ReadContext::Expected(std::string_view what, const json& got) {
  Error("expected " + std::string(what) + ", got " + JsonKind(got));
}

static std::string FormatNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

void ReadContext::OutOfRange(std::string_view what, const json& got, double min, double max) {
  Error("out of range: " + got.dump() + " (expected " + std::string(what) + " from " +
        FormatNumber(min) + " to " + FormatNumber(max) + ")");
}

void ReadContext::Defer(std::function<void(ReadContext&)> fixup) {
  mFixups.push_back(std::move(fixup));
}

void ReadContext::RunFixups() {
  auto fixups = std::move(mFixups);
  mFixups.clear();
  for (auto& f : fixups) f(*this);
}

// ---- Values ---------------------------------------------------------------------------------

void ReadValue(const json& j, bool& out, ReadContext& ctx) {
  if (!j.is_boolean()) return ctx.Expected("true or false", j);
  out = j.get<bool>();
}

void ReadValue(const json& j, int& out, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Expected("a whole number", j);
  // Every JSON number converts to a double; the range test below rejects the ones too large
  // to be exact there, and a double holds every 32-bit whole number exactly.
  const double d = j.get<double>();
  if (j.is_number_float() && std::isfinite(d) && d != std::trunc(d))
    return ctx.Expected("a whole number", j);
  const double min = std::max(ctx.range().min, double{std::numeric_limits<int>::min()});
  const double max = std::min(ctx.range().max, double{std::numeric_limits<int>::max()});
  if (!(d >= min && d <= max)) return ctx.OutOfRange("a whole number", j, min, max);
  out = static_cast<int>(d);
}

void ReadValue(const json& j, float& out, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Expected("a number", j);
  const double d = j.get<double>();
  const double min = std::max(ctx.range().min, double{-std::numeric_limits<float>::max()});
  const double max = std::min(ctx.range().max, double{std::numeric_limits<float>::max()});
  if (!(d >= min && d <= max)) return ctx.OutOfRange("a number", j, min, max);
  out = static_cast<float>(d);
}

void ReadValue(const json& j, std::string& out, ReadContext& ctx) {
  if (!j.is_string()) return ctx.Expected("a string", j);
  out = j.get<std::string>();
}

/// An array of `minCount` to `maxCount` numbers into `out`, each held to the context's range;
/// anything else is an error "expected <what>".
static bool ReadNumbers(const json& j, float* out, size_t minCount, size_t maxCount,
                        std::string_view what, ReadContext& ctx) {
  bool numbers = j.is_array() && j.size() >= minCount && j.size() <= maxCount;
  for (size_t i = 0; numbers && i < j.size(); ++i) numbers = j[i].is_number();
  if (!numbers) {
    ctx.Expected(what, j);
    return false;
  }
  const size_t errors = ctx.errors().size();
  for (size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
    ReadValue(j[i], out[i], ctx);
  }
  return ctx.errors().size() == errors;
}

void ReadValue(const json& j, Vector2& out, ReadContext& ctx) {
  float v[2];
  if (ReadNumbers(j, v, 2, 2, "[x, y]", ctx)) out = {v[0], v[1]};
}

void ReadValue(const json& j, Vector3& out, ReadContext& ctx) {
  float v[3] = {0, 0, 0};
  if (ReadNumbers(j, v, 2, 3, "[x, y] or [x, y, z]", ctx)) out = {v[0], v[1], v[2]};
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ReadValue(const json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i + 1]), lo = s.size() > i + 2 ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
          ok = false;
        else
          c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
    return ctx.Error("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got \"" + s +
                     "\"");
  }
  float v[4] = {1, 1, 1, 1};
  ReadContext::RangeScope r(ctx, {0.0, 1.0});  // the components of a colour
  if (ReadNumbers(j, v, 3, 4, "a colour [r, g, b] or [r, g, b, a]", ctx))
    out = {v[0], v[1], v[2], v[3]};
}

bool IsNameInsideAssets(std::string_view name) {
  if (name.empty() || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  for (size_t begin = 0; begin <= name.size();) {
    const size_t end = std::min(name.find('/', begin), name.size());
    const std::string_view part = name.substr(begin, end - begin);
    if (part.empty() || part == "." || part == "..") return false;
    begin = end + 1;
  }
  return true;
}

/// "kind:Name" references to assets; null leaves the field empty.
static bool AssetName(const json& j, std::string_view kind, std::string& name, ReadContext& ctx) {
  const std::string prefix = std::string(kind) + ":";
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s.rfind(prefix, 0) == 0 && s.size() > prefix.size()) {
      name = s.substr(prefix.size());
      if (IsNameInsideAssets(name)) return true;
      ctx.Error("\"" + s + "\" names a file outside the assets folder");
      return false;
    }
  }
  if (!j.is_null()) ctx.Expected("a reference \"" + prefix + "Name\"", j);
  return false;
}

/// The error for a reference whose asset did not load: a file that is missing, or one that is
/// broken (its own errors are logged when it is first read).
static void AssetNotLoaded(ReadContext& ctx, std::string_view what, const std::string& name,
                           const std::string& file) {
  if (std::filesystem::exists(ctx.assets().root() / file))
    ctx.Error(std::string(what) + " \"" + name + "\" could not be loaded (" + file +
              " has errors)");
  else
    ctx.Error(std::string(what) + " \"" + name + "\" not found (" + file + ")");
}

void ReadValue(const json& j, std::shared_ptr<const Prefab>& out, ReadContext& ctx) {
  std::string name;
  if (!AssetName(j, "prefab", name, ctx)) return;
  out = ctx.assets().GetPrefab(name);
  if (!out) AssetNotLoaded(ctx, "template", name, "prefabs/" + name + ".json");
}

void ReadValue(const json& j, std::shared_ptr<Material>& out, ReadContext& ctx) {
  std::string name;
  if (!AssetName(j, "material", name, ctx)) return;
  out = ctx.assets().GetMaterial(name);
  if (!out) AssetNotLoaded(ctx, "material", name, "materials/" + name + ".json");
}

void ReadValue(const json& j, std::shared_ptr<const Sprite>& out, ReadContext& ctx) {
  std::string name;
  if (!AssetName(j, "sprite", name, ctx)) return;
  out = ctx.assets().GetSprite(name);
  if (!out) AssetNotLoaded(ctx, "sprite", name, "sprites/" + name + ".json");
}

bool ReadArraySize(const json& j, ReadContext& ctx, size_t& size) {
  if (!j.is_array()) {
    ctx.Expected("an array", j);
    return false;
  }
  if (j.size() > ctx.maxElements()) {
    ctx.Error("more than " + std::to_string(ctx.maxElements()) + " elements");
    return false;
  }
  size = j.size();
  return true;
}

const json& ArrayElement(const json& j, size_t i) {
  return j[i];
}

void ReadObjectRef(const json& j, ReadContext& ctx, std::function<bool(GameObject&)> assign,
                   std::string_view typeName) {
  if (j.is_null()) return;
  if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '#')
    return ctx.Expected("a reference \"#id\"", j);
  const std::string id = j.get<std::string>().substr(1);
  ctx.Defer([id, assign = std::move(assign), type = std::string(typeName), path = ctx.path(),
             context = ctx.context()](ReadContext& c) {
    auto it = c.ids().find(id);
    if (it == c.ids().end()) {
      c.ErrorAt(path, context, "no object with id \"" + id + "\" in this file");
      return;
    }
    if (!assign(*it->second))
      c.ErrorAt(path, context,
                "object \"" + it->second->name() + "\" (#" + id + ") has no " + type);
  });
}

void ReadValue(const json& j, GameObject*& out, ReadContext& ctx) {
  GameObject** slot = &out;
  ReadObjectRef(
      j, ctx,
      [slot](GameObject& target) {
        *slot = &target;
        return true;
      },
      "object");
}

std::string ComponentTypeName(const ComponentRegistry& registry, std::type_index type) {
  std::string name = registry.NameOf(type);
  return name.empty() ? std::string("component of the expected type") : name + " component";
}

// ---- Registry -------------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view key) const {
  for (const FieldInfo& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
  auto it = mTypes.find(std::string(name));
  return it == mTypes.end() ? nullptr : &it->second;
}

std::string ComponentRegistry::NameOf(std::type_index type) const {
  auto it = mNames.find(type);
  return it == mNames.end() ? std::string() : it->second;
}

void RegisterEngineTypes(ComponentRegistry& r) {
  r.Register<MeshFilter>("MeshFilter");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<SpriteRenderer>("SpriteRenderer");
  r.Register<TrailRenderer>("TrailRenderer");
  r.Register<Camera>("Camera");
  r.Register<PolygonCollider2D>("PolygonCollider2D");
  r.Register<CircleCollider2D>("CircleCollider2D");
  r.Register<BoxCollider2D>("BoxCollider2D");
  r.Register<Rigidbody2D>("Rigidbody2D");
  r.Register<AudioSource>("AudioSource");
  r.Register<ViewModelHolder>("ViewModelHolder");
  RegisterUiTypes(r);
}

// ---- Building objects -----------------------------------------------------------------------

// An object's transform: world units, degrees (ten turns either way), factors.
constexpr NumberRange kPositionRange{-1e5, 1e5};
constexpr NumberRange kRotationRange{-3600, 3600};
constexpr NumberRange kScaleRange{-1e4, 1e4};

void SceneLoader::BeginBuild(ReadContext& ctx) {
  mIncludeDepth = 0;
  mChildDepth = 0;
  mObjectCount = 0;
  mShapeCount = 0;
  mBuildContext = &ctx;
  mSpawners.clear();
}

namespace {
// Counts past the limit stop there, so that spawns of spawns never overflow.
int64_t CappedShapes(int64_t n) {
  return std::min<int64_t>(n, kMaxShapesPerScene + 1);
}
}  // namespace

int64_t SceneLoader::ShapesOfTemplate(const Prefab& prefab, int depth) {
  if (auto it = mTemplateShapes.find(&prefab); it != mTemplateShapes.end())
    return std::max<int64_t>(it->second, 0);  // a template that spawns itself counts once
  if (depth > kMaxIncludeDepth) return 0;
  mTemplateShapes[&prefab] = -1;
  SceneLoader counter(mEngine);
  counter.mCountSpawns = false;
  std::vector<LoadError> errors;  // reported when the template is instantiated
  const ObjectSource source{prefab.document(), &prefab.data(), prefab.file()};
  const std::unique_ptr<GameObject> built = counter.BuildObject(source, errors);
  const int64_t shapes = built ? ShapesOfCopy(*built, depth) : 0;
  mTemplateShapes[&prefab] = shapes;
  return shapes;
}

int64_t SceneLoader::ShapesOfSpawns(const Object& component, const TypeInfo& type, int depth) {
  std::vector<Spawn> spawns;
  type.spawns(component, spawns);
  int64_t total = 0;
  for (const Spawn& s : spawns) {
    const int64_t each = s.prefab   ? ShapesOfTemplate(*s.prefab, depth + 1)
                         : s.object ? ShapesOfCopy(*s.object, depth + 1)
                                    : 0;
    total = CappedShapes(total + each * std::max(0, s.count));
  }
  return total;
}

int64_t SceneLoader::ShapesOfCopy(const GameObject& object, int depth) {
  int64_t total = 0;
  std::vector<const GameObject*> stack{&object};
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    for (const auto& c : g->components()) {
      const Component& component = *c;
      const TypeInfo* type = mEngine.registry().Find(mEngine.registry().NameOf(typeid(component)));
      if (!type) continue;
      if (type->shapes) total += std::max(0, type->shapes(component));
      if (type->spawns) total += ShapesOfSpawns(component, *type, depth);
      total = CappedShapes(total);
    }
    for (const auto& child : g->mChildren) stack.push_back(child.get());
  }
  return total;
}

void SceneLoader::CountSpawns() {
  for (const Spawner& s : mSpawners) {
    if (mShapeCount > kMaxShapesPerScene) return;  // reported already
    std::vector<Spawn> spawns;
    s.type->spawns(*s.component, spawns);
    for (const Spawn& spawn : spawns) {
      const int64_t each = spawn.prefab   ? ShapesOfTemplate(*spawn.prefab, 1)
                           : spawn.object ? ShapesOfCopy(*spawn.object, 1)
                                          : 0;
      const int count = std::max(0, spawn.count);
      mShapeCount = static_cast<int>(CappedShapes(mShapeCount + each * count));
      if (mShapeCount <= kMaxShapesPerScene) continue;
      const std::string what = spawn.prefab ? "template " + spawn.prefab->file()
                                            : "a copy of object \"" + spawn.object->name() + "\"";
      mBuildContext->ErrorAt(s.path, s.context,
                             "more than " + std::to_string(kMaxShapesPerScene) +
                                 " collision shapes in one scene: it instantiates " + what + " " +
                                 (count == 1 ? "once" : std::to_string(count) + " times") +
                                 " while it runs, " + std::to_string(each) +
                                 (each == 1 ? " shape" : " shapes") + (count == 1 ? "" : " each") +
                                 " (docs/content.md says how they count)");
      return;
    }
  }
}

std::unique_ptr<StagedObjects> SceneLoader::BuildScene(const std::string& path,
                                                       std::vector<LoadError>& errors,
                                                       bool inAssets) {
  Assets& assets = mEngine.assets();
  std::string why;
  const std::string* held = assets.MemoryFile(path);
  auto text = held ? std::optional<std::string>(*held)
                   : ReadWholeFile(inAssets ? assets.root() / path : assets.Resolve(path), &why,
                                   kMaxContentFileBytes);
  if (!text) {
    errors.push_back({path, "", "", why});
    return nullptr;
  }
  std::string parseError;
  auto doc = Assets::ParseJson(*text, parseError);
  if (!doc) {
    errors.push_back({path, "", "", parseError});
    return nullptr;
  }
  const json& j = *doc;
  ReadContext ctx(path, assets, mEngine.registry());
  BeginBuild(ctx);
  auto staged = std::make_unique<StagedObjects>();
  if (!j.is_object()) {
    ctx.Expected("a scene {\"name\": ..., \"objects\": [...]}", j);
  } else {
    for (auto it = j.begin(); it != j.end(); ++it) {
      ReadContext::Scope s(ctx, it.key());
      if (it.key() == "name") {
        ReadValue(it.value(), staged->name, ctx);
      } else if (it.key() == "objects") {
        if (!it.value().is_array()) {
          ctx.Expected("an array of objects", it.value());
          continue;
        }
        for (size_t i = 0; i < it.value().size(); ++i) {
          ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
          ObjectSource source{doc, &it.value()[i], path};
          if (auto obj = Build(it.value()[i], source, ctx)) staged->roots.push_back(std::move(obj));
        }
      } else {
        ctx.Error("unknown field (a scene has \"name\" and \"objects\")");
      }
    }
    if (!j.contains("objects")) ctx.Error("missing \"objects\"");
    ctx.RunFixups();
    if (ctx.ok()) CountSpawns();
  }
  if (!ctx.ok()) {
    errors = ctx.errors();
    return nullptr;
  }
  return staged;
}

std::unique_ptr<GameObject> SceneLoader::BuildObject(const ObjectSource& source,
                                                     std::vector<LoadError>& errors) {
  ReadContext ctx(source.file, mEngine.assets(), mEngine.registry());
  BeginBuild(ctx);
  auto obj = Build(*source.node, source, ctx);
  ctx.RunFixups();
  if (ctx.ok() && mCountSpawns) CountSpawns();
  if (!ctx.ok()) {
    errors = ctx.errors();
    return nullptr;
  }
  return obj;
}

std::unique_ptr<GameObject> SceneLoader::Build(const json& j, const ObjectSource& source,
                                               ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("an object description", j);
    return nullptr;
  }
  if (mChildDepth > kMaxChildDepth) {
    ctx.Error("children nested more than " + std::to_string(kMaxChildDepth) + " deep");
    return nullptr;
  }
  if (j.contains("prefab")) return BuildIncluded(j, source, ctx);
  // Counted once the object is known to be built here (a template's object counts in its own
  // Build). Reported once, in the file the build started from, at the object being built
  // there: that file is the one with too many.
  if (++mObjectCount > kMaxObjectsPerScene) {
    if (mObjectCount == kMaxObjectsPerScene + 1)
      mBuildContext->Error(
          "more than " + std::to_string(kMaxObjectsPerScene) +
          " objects in one scene (children and the objects of templates count too)");
    return nullptr;
  }
  std::string name = "GameObject";
  if (j.contains("name")) {
    ReadContext::Scope s(ctx, "name");
    ReadValue(j["name"], name, ctx);
  }
  auto go = std::make_unique<GameObject>(mEngine, name);
  go->mConstructing = true;
  go->mSource = std::make_shared<ObjectSource>(ObjectSource{source.document, &j, source.file});
  ApplyKeys(*go, j, source, ctx);
  return go;
}

std::unique_ptr<GameObject> SceneLoader::BuildIncluded(const json& j, const ObjectSource& outer,
                                                       ReadContext& ctx) {
  // Templates that include each other would never end (kMaxIncludeDepth).
  std::shared_ptr<const Prefab> prefab;
  const std::string savedContext = ctx.context();
  if (j.contains("name") && j["name"].is_string())
    ctx.SetContext("object \"" + j["name"].get<std::string>() + "\"");
  {
    ReadContext::Scope s(ctx, "prefab");
    ReadValue(j["prefab"], prefab, ctx);
    if (!prefab && j["prefab"].is_null()) ctx.Expected("a reference \"prefab:Name\"", j["prefab"]);
    if (mIncludeDepth >= kMaxIncludeDepth) {
      ctx.Error("templates include one another more than " + std::to_string(kMaxIncludeDepth) +
                " deep");
      prefab = nullptr;
    }
  }
  ctx.SetContext(savedContext);
  if (!prefab) return nullptr;
  // The template keeps its own ids; the including file sees only the object itself.
  // A copy of the object made later (Instantiate) repeats the template without these keys.
  const ObjectSource source{prefab->document(), &prefab->data(), prefab->file()};
  ReadContext inner(prefab->file(), ctx.assets(), ctx.registry());
  ++mIncludeDepth;
  std::unique_ptr<GameObject> go = Build(prefab->data(), source, inner);
  --mIncludeDepth;
  inner.RunFixups();
  ctx.AddErrors(inner.errors());
  if (!go) return nullptr;
  if (j.contains("name")) {
    ReadContext::Scope s(ctx, "name");
    std::string name;
    ReadValue(j["name"], name, ctx);
    go->SetName(name);
  }
  ApplyKeys(*go, j, outer, ctx);
  return go;
}

void SceneLoader::ApplyKeys(GameObject& target, const json& j, const ObjectSource& source,
                            ReadContext& ctx) {
  GameObject* go = &target;
  const std::string savedContext = ctx.context();
  ctx.SetContext("object \"" + go->name() + "\"");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    ReadContext::Scope s(ctx, key);
    if (key == "name" || key == "prefab") {
      continue;
    } else if (key == "id") {
      std::string id;
      ReadValue(v, id, ctx);
      if (id.empty()) continue;
      if (!ctx.ids().emplace(id, go).second) ctx.Error("id \"" + id + "\" is used twice");
    } else if (key == "active") {
      ReadValue(v, go->mActiveSelf, ctx);
    } else if (key == "layer") {
      std::string layer;
      ReadValue(v, layer, ctx);
      const int index = mEngine.assets().NameToLayer(layer);
      if (index < 0)
        ctx.Error("unknown layer \"" + layer + "\" (build.json lists the layers)");
      else
        go->mLayer = index;
    } else if (key == "position") {
      Vector3 p;
      ReadContext::RangeScope r(ctx, kPositionRange);
      ReadValue(v, p, ctx);
      go->transform().SetLocalPosition(p);
    } else if (key == "rotation") {
      float rotation = 0.0f;
      ReadContext::RangeScope r(ctx, kRotationRange);
      ReadValue(v, rotation, ctx);
      go->transform().SetLocalRotation(rotation);
    } else if (key == "scale") {
      Vector3 sc{1, 1, 1};
      ReadContext::RangeScope r(ctx, kScaleRange);
      ReadValue(v, sc, ctx);
      go->transform().SetLocalScale(sc);
    } else if (key == "components") {
      if (!v.is_array()) {
        ctx.Expected("an array of components", v);
        continue;
      }
      if (go->components().size() + v.size() > static_cast<size_t>(kMaxComponentsPerObject)) {
        ctx.Error("more than " + std::to_string(kMaxComponentsPerObject) +
                  " components on one object");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        ReadComponent(*go, v[i], ctx);
      }
    } else if (key == "children") {
      if (!v.is_array()) {
        ctx.Expected("an array of objects", v);
        continue;
      }
      if (go->mChildren.size() + v.size() > static_cast<size_t>(kMaxChildrenPerObject)) {
        ctx.Error("more than " + std::to_string(kMaxChildrenPerObject) + " children on one object");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        ++mChildDepth;
        std::unique_ptr<GameObject> child = Build(v[i], source, ctx);
        --mChildDepth;
        if (child) {
          child->mParent = go;
          child->transform().ParentChanged();
          go->mChildren.push_back(std::move(child));
        }
      }
    } else {
      ctx.Error(
          "unknown field (an object has name, id, prefab, active, layer, position, rotation, "
          "scale, components, children)");
    }
  }
  ctx.SetContext(savedContext);
}

void SceneLoader::ReadComponent(GameObject& go, const json& j, ReadContext& ctx) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    ctx.Expected("a component {\"type\": \"Name\", ...}", j);
    return;
  }
  const std::string typeName = j["type"].get<std::string>();
  const TypeInfo* type = ctx.registry().Find(typeName);
  if (!type || !type->isComponent) {
    ReadContext::Scope s(ctx, "type");
    ctx.Error("unknown component type \"" + typeName + "\"");
    return;
  }
  const std::string savedContext = ctx.context();
  ctx.SetContext(savedContext + ", type " + typeName);
  std::unique_ptr<Object> obj = type->create();
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    ReadContext::Scope s(ctx, it.key());
    if (const FieldInfo* f = type->FindField(it.key()))
      f->Read(*obj, it.value(), ctx);
    else
      ctx.Error("unknown field of " + typeName);
  }
  // Reported once, like the object count, in the file the build started from.
  if (type->shapes && mShapeCount <= kMaxShapesPerScene) {
    const int shapes = std::max(0, type->shapes(*obj));
    mShapeCount += shapes;
    go.mLoadedShapes += shapes;
    if (mShapeCount > kMaxShapesPerScene)
      mBuildContext->Error("more than " + std::to_string(kMaxShapesPerScene) +
                           " collision shapes in one scene (docs/content.md says how they count)");
  }
  // What it instantiates counts once its references are set, at the end of the build.
  if (type->spawns && mCountSpawns)
    mSpawners.push_back({obj.get(), type, mBuildContext->path(), mBuildContext->context()});
  ctx.SetContext(savedContext);
  go.AttachComponent(std::unique_ptr<Component>(static_cast<Component*>(obj.release())));
}
