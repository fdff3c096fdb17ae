// Material, sprite and resource files (assets/materials, sprites, resources): the input's text
// is each of the three in turn, read by a fresh asset cache over a copy of the shipped
// templates, materials and sprites, so a resource may name them. A file that does not read is
// reported with its name.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_types.h"
#include "fuzz_targets.h"
#include "platform/core/log.h"
#include "platform/engine_types.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "scratch_folder.h"

namespace {

struct AssetRig {
  ScratchFolder scratch{"assets"};
  const std::filesystem::path& root = scratch.path();
  ComponentRegistry registry;

  AssetRig() {
    RegisterEngineTypes(registry);
    RegisterGameTypes(registry);
    const std::filesystem::path shipped = INNERLINE_ASSETS_DIR;
    for (const char* folder : {"prefabs", "materials", "sprites", "resources"})
      std::filesystem::copy(shipped / folder, root / folder,
                            std::filesystem::copy_options::recursive);
  }

  void Write(const char* folder, const uint8_t* data, size_t size) {
    std::ofstream out(root / folder / "Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) FuzzFailure("asset file", "cannot write the input file");
  }
};

/// A file that did not read was reported, with its name.
void ExpectReported(bool read, const Log& log, const char* file) {
  if (read) return;
  const auto errors = log.Errors();
  if (errors.empty()) FuzzFailure("asset file", "an asset failed to read without an error");
  if (errors.back().find(file) == std::string::npos)
    FuzzFailure("asset file", "an asset's error does not name its file");
}

}  // namespace

int FuzzAssetFile(const uint8_t* data, size_t size) {
  static AssetRig rig;
  rig.Write("materials", data, size);
  rig.Write("sprites", data, size);
  rig.Write("resources", data, size);
  Log log;
  log.SetEcho(std::getenv("INNERLINE_FUZZ_ECHO") != nullptr, false);
  Assets assets(rig.root, log, rig.registry);
  ExpectReported(assets.GetMaterial("Fuzz") != nullptr, log, "materials/Fuzz.json");
  ExpectReported(assets.GetSprite("Fuzz") != nullptr, log, "sprites/Fuzz.json");
  ExpectReported(assets.LoadResource("Fuzz") != nullptr, log, "resources/Fuzz.json");
  return 0;
}
