// The JSON loader: the builder that turns scene and template files into objects, reading each
// component through its type's field table (fields.h). Errors name the file, the JSON path and
// what was expected; a file with any error builds nothing.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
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
  std::unique_ptr<StagedObjects> BuildScene(const std::string& relativePath,
                                            std::vector<LoadError>& errors);
  /// Builds one object description (a template or a copied object).
  std::unique_ptr<GameObject> BuildObject(const ObjectSource& source,
                                          std::vector<LoadError>& errors);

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

  ObjectHost& mEngine;    // the engine, as its objects see it
  int mIncludeDepth = 0;  // templates being built inside one another
  int mChildDepth = 0;    // levels of children below the root being built
  int mObjectCount = 0;   // objects built so far by this build, templates' objects included
  int mShapeCount = 0;    // collision shapes the components built so far will add
  ReadContext* mBuildContext = nullptr;  // the file the build started from; not owned
};

/// Formats errors one per line, for the log and the command line.
std::string FormatErrors(const std::vector<LoadError>& errors);
