/*
 * Checks a level's text by placing it in the asset store under a fixed name and running the scene
 * loader's build on it.
 */
#include "gameplay/level_check.h"

#include "gameplay/level.h"
#include "platform/engine.h"
#include "platform/scene/loader.h"

// The returned function captures the engine by reference, so the engine must outlive it.
LevelCheck LoaderLevelCheck(Engine& engine) {
  return [&engine](const std::string& canonical) -> std::string {
    constexpr const char* kName = "level being checked";
    engine.assets().SetMemoryFile(kName, canonical);
    std::vector<LoadError> errors;
    std::unique_ptr<StagedObjects> staged = SceneLoader(engine.host()).BuildScene(kName, errors);
    engine.assets().SetMemoryFile(kName, "");
    if (!staged) return FormatErrors(errors);
    for (const auto& root : staged->roots)
      if (root->GetComponentInChildren<Level>(/*includeInactive=*/true)) return "";
    return "no object has a Level component";
  };
}
