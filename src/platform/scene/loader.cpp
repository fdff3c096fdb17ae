/*
 * Turns parsed JSON into trees of GameObjects and refuses content beyond the limits. BuildScene
 * and BuildObject reset the counters, build recursively through Build, BuildIncluded, ApplyKeys
 * and ReadComponent, run the deferred references, and then add the shapes that components will
 * instantiate at run time. That order matters: an id may be declared after its first use, and the
 * spawn count reads references that the fixups set. Errors collect in a ReadContext while building
 * goes on, and a build with errors returns nullptr.
 */
#include "platform/scene/loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/core/files.h"
#include "platform/scene/limits.h"

using nlohmann::json;

// ---- Building objects -----------------------------------------------------------------------

// An object's transform: world units, degrees (ten turns either way), factors.
constexpr NumberRange kPositionRange{-1e5, 1e5};
constexpr NumberRange kRotationRange{-3600, 3600};
constexpr NumberRange kScaleRange{-1e4, 1e4};

// The counters belong to one build, so a loader can run several in turn. Only a plain pointer to
// ctx is kept, and both callers pass a local variable, so mBuildContext may be used only until
// that build returns.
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
  // One past the limit is enough to show that there are too many: 4096 stays 4096, 5000 becomes
  // 4097. The largest product the callers form, 4097 times the largest int, is about 8.8 trillion
  // and fits in 64 bits.
  return std::min<int64_t>(n, kMaxShapesPerScene + 1);
}
}  // namespace

int64_t SceneLoader::ShapesOfTemplate(const Prefab& prefab, int depth) {
  if (auto it = mTemplateShapes.find(&prefab); it != mTemplateShapes.end())
    return std::max<int64_t>(it->second, 0);  // a template that spawns itself counts once
  // CountSpawns starts at level 1, so level 16 is counted and level 17 adds nothing. This 0 is not
  // stored, so the same template met at a shallower level is still counted.
  if (depth > kMaxIncludeDepth) return 0;
  // The mark must be in place before the shapes are counted: if the template spawns itself, the
  // nested call finds -1 and returns 0 instead of recursing.
  mTemplateShapes[&prefab] = -1;
  // A second loader is needed because BuildObject calls BeginBuild, which would clear mSpawners
  // while CountSpawns walks it and reset the shape count being summed.
  SceneLoader counter(mEngine);
  // The counter has its own empty mTemplateShapes and would not see the mark above, so counting
  // spawns there would build a self-spawning template without end. This loader counts them below
  // instead.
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
      const ComponentRegistry& registry = mEngine.Part<ComponentRegistry>();
      const TypeInfo* type = registry.Find(registry.NameOf(typeid(component)));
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
      // Adds to the shapes already loaded. With 4000 loaded and a spawn of 10 copies at 12 shapes
      // each, 4120 is capped to 4097, which is past 4096 and leads to the error.
      mShapeCount = static_cast<int>(CappedShapes(mShapeCount + each * count));
      if (mShapeCount <= kMaxShapesPerScene) continue;
      // The spawn has a template or an object here: with neither, each is 0 and the count could
      // not have passed the limit. That is why the object is used without a null test.
      const std::string what = spawn.prefab ? "template " + spawn.prefab->file()
                                            : "a copy of object \"" + spawn.object->name() + "\"";
      // The objects are finished by now and the context has moved on, so the path and context
      // recorded in ReadComponent say where the component is.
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
  Assets& assets = mEngine.Part<Assets>();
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
  ReadContext ctx(path, assets, mEngine.Part<ComponentRegistry>());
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
          // The source shares ownership of the document and points at one node in it, so the
          // object can be rebuilt from its description after this function returns.
          ObjectSource source{doc, &it.value()[i], path};
          if (auto obj = Build(it.value()[i], source, ctx)) staged->roots.push_back(std::move(obj));
        }
      } else {
        ctx.Error("unknown field (a scene has \"name\" and \"objects\")");
      }
    }
    if (!j.contains("objects")) ctx.Error("missing \"objects\"");
    // Only now are the ids of the whole file known, so a reference may name an object further
    // down.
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
  ReadContext ctx(source.file, mEngine.Part<Assets>(), mEngine.Part<ComponentRegistry>());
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

// j must be a node of source.document: the object keeps a plain pointer to j, and the shared
// document beside it keeps that pointer valid. A nullptr result means an error has been recorded,
// so callers just skip the object.
std::unique_ptr<GameObject> SceneLoader::Build(const json& j, const ObjectSource& source,
                                               ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("an object description", j);
    return nullptr;
  }
  // The root is level 0, so level 32 is accepted and 33 refused. Entering a template does not
  // reset the level: one placed at level 20 may add 12 more of its own.
  if (mChildDepth > kMaxChildDepth) {
    ctx.Error("children nested more than " + std::to_string(kMaxChildDepth) + " deep");
    return nullptr;
  }
  if (j.contains("prefab")) return BuildIncluded(j, source, ctx);
  // Counted once the object is known to be built here (a template's object counts in its own
  // Build). Reported once, in the file the build started from, at the object being built
  // there: that file is the one with too many.
  if (++mObjectCount > kMaxObjectsPerScene) {
    // The counter keeps rising past the limit and only the step to 4097 reports, so thousands of
    // surplus objects give one message.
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
    // ReadValue takes null as an empty reference without an error, but there is no object to build
    // without a template, so null is refused here.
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
  // Resolves the template's references among its own ids. This has to come before the next line,
  // which copies the errors, including those of the fixups.
  inner.RunFixups();
  ctx.AddErrors(inner.errors());
  if (!go) return nullptr;
  if (j.contains("name")) {
    ReadContext::Scope s(ctx, "name");
    std::string name;
    ReadValue(j["name"], name, ctx);
    go->SetName(name);
  }
  // Passes outer, so children added here remember the including file as their source, not the
  // template.
  ApplyKeys(*go, j, outer, ctx);
  return go;
}

void SceneLoader::ApplyKeys(GameObject& target, const json& j, const ObjectSource& source,
                            ReadContext& ctx) {
  GameObject* go = &target;
  const std::string savedContext = ctx.context();
  ctx.SetContext("object \"" + go->name() + "\"");
  // The default nlohmann object is a sorted map, so keys arrive alphabetically whatever their
  // order in the file: children are built before components.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    ReadContext::Scope s(ctx, key);
    // Build and BuildIncluded have dealt with these two, because the context above needs the name
    // and the template must exist before other keys are applied to it.
    if (key == "name" || key == "prefab") {
      continue;
    } else if (key == "id") {
      std::string id;
      ReadValue(v, id, ctx);
      if (id.empty()) continue;
      // The first owner of an id keeps it. For an object made from a template the id goes into the
      // including file's table, which is how references in that file reach the object.
      if (!ctx.ids().emplace(id, go).second) ctx.Error("id \"" + id + "\" is used twice");
    } else if (key == "active") {
      ReadValue(v, go->mActiveSelf, ctx);
    } else if (key == "layer") {
      std::string layer;
      ReadValue(v, layer, ctx);
      const int index = mEngine.Part<Assets>().NameToLayer(layer);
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
      // Components a template brought along count too: with 60 of them, a list of 5 more makes 65
      // and is refused as a whole before one is read.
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
        // The level is raised only around the call, so siblings start from the same depth.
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
  const TypeInfo* type = nullptr;
  std::unique_ptr<Object> obj = ReadTypedObject(j, ObjectKind::Component, ctx, type);
  if (!obj) return;
  // Reported once, like the object count, in the file the build started from (naming the
  // component's type when that is this file).
  if (type->shapes && mShapeCount <= kMaxShapesPerScene) {
    const int shapes = std::max(0, type->shapes(*obj));
    mShapeCount += shapes;
    go.mLoadedShapes += shapes;
    if (mShapeCount > kMaxShapesPerScene) {
      const std::string savedContext = ctx.context();
      ctx.SetContext(savedContext + ", type " + type->name);
      mBuildContext->Error("more than " + std::to_string(kMaxShapesPerScene) +
                           " collision shapes in one scene (docs/content.md says how they count)");
      ctx.SetContext(savedContext);
    }
  }
  // What it instantiates counts once its references are set, at the end of the build.
  if (type->spawns && mCountSpawns) {
    const std::string savedContext = ctx.context();
    ctx.SetContext(savedContext + ", type " + type->name);
    // The component is not owned here. The pointer stays good because ownership passes to go below
    // without moving the component in memory, and the list is read before the build returns. Path
    // and context are copied because they change as building goes on.
    mSpawners.push_back({obj.get(), type, mBuildContext->path(), mBuildContext->context()});
    ctx.SetContext(savedContext);
  }
  // The cast is unchecked and relies on ReadTypedObject having been asked for the Component kind.
  go.AttachComponent(std::unique_ptr<Component>(static_cast<Component*>(obj.release())));
}
