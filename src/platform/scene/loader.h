// The JSON loader: the builder that turns scene and template files into objects, reading each
// component through its type's field table (fields.h). Errors name the file, the JSON path and
// what was expected; a file with any error builds nothing.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"

/// Objects built from one file, not yet part of any scene and not yet awake.
struct StagedObjects {
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string name;  // scene name
};

/// Where a built object came from, so that it can be copied later.
struct ObjectSource {
  std::shared_ptr<const nlohmann::json> document;
  const nlohmann::json* node = nullptr;
  std::string file;
};

class SceneLoader {
 public:
  explicit SceneLoader(ObjectHost& engine) : mEngine(engine) {}

  /// Builds a scene file ({"name", "objects": [...]}). On failure returns nullptr and fills
  /// `errors`; nothing is left behind.
  /// `inAssets`: a scene of the build list, read from the assets folder only; otherwise a path
  /// as given on the command line (Assets::Resolve).
  std::unique_ptr<StagedObjects> BuildScene(const std::string& relativePath,
                                            std::vector<LoadError>& errors, bool inAssets = false);
  /// Builds one object description (a template or a copied object).
  std::unique_ptr<GameObject> BuildObject(const ObjectSource& source,
                                          std::vector<LoadError>& errors);
  /// Collision shapes the last build adds, with what its components instantiate at run time
  /// (at most kMaxShapesPerScene + 1: past the limit the count stops).
  int shapeCount() const { return mShapeCount; }

 private:
  std::unique_ptr<GameObject> Build(const nlohmann::json& j, const ObjectSource& source,
                                    ReadContext& ctx);
  /// An object that names a template ("prefab": "prefab:Name"): the template's object, built
  /// with its own ids, with the description's other keys applied over it.
  std::unique_ptr<GameObject> BuildIncluded(const nlohmann::json& j, const ObjectSource& outer,
                                            ReadContext& ctx);
  /// Applies one description's keys (name excepted) to `go`; components and children add to
  /// what `go` has.
  void ApplyKeys(GameObject& go, const nlohmann::json& j, const ObjectSource& source,
                 ReadContext& ctx);
  void ReadComponent(GameObject& go, const nlohmann::json& j, ReadContext& ctx);

  /// Starts the counts of one scene file or one copied object read through `ctx`.
  void BeginBuild(ReadContext& ctx);
  /// Adds what the built components instantiate at run time to the shape count, once their
  /// references are set (after the fixups); past the limit the error names the template.
  void CountSpawns();
  /// Shapes a copy of `object` adds, with what its components instantiate in turn.
  int64_t ShapesOfCopy(const GameObject& object, int depth);
  /// Shapes what `component` instantiates adds, each spawn times its count.
  int64_t ShapesOfSpawns(const Object& component, const TypeInfo& type, int depth);
  /// Shapes one instance of `prefab` adds, built once to count (never woken).
  int64_t ShapesOfTemplate(const Prefab& prefab, int depth);

  ObjectHost& mEngine;    // the engine, as its objects see it
  int mIncludeDepth = 0;  // templates being built inside one another
  int mChildDepth = 0;    // levels of children below the root being built
  int mObjectCount = 0;   // objects built so far by this build, templates' objects included
  int mShapeCount = 0;    // collision shapes the components built so far will add
  ReadContext* mBuildContext = nullptr;  // the file the build started from; not owned
  struct Spawner {
    const Object* component;
    const TypeInfo* type;
    std::string path, context;  // where the build's own file reaches it
  };
  std::vector<Spawner> mSpawners;  // components of this build that instantiate at run time
  bool mCountSpawns = true;        // false while building a template only to count its shapes
  std::unordered_map<const Prefab*, int64_t> mTemplateShapes;  // counted so far; -1: in progress
};

/// Formats errors one per line, for the log and the command line.
std::string FormatErrors(const std::vector<LoadError>& errors);
