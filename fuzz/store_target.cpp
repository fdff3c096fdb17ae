// Store files as a crash, a full disk or a curious player may leave them: the store reads the
// file, and what it read survives a save and a second read unchanged.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scratch_folder.h"

namespace {

struct StoreRig {
  ScratchFolder folder{"store"};
  std::filesystem::path file = folder.path() / "store.json";
  /// Empties the folder (the store moves unreadable files aside beside the file).
  void Clear() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
};

void ExpectSameValues(const Store& a, const Store& b, const std::string& key) {
  if (a.HasKey(key) != b.HasKey(key)) FuzzFailure("store", "a key was lost or gained by a save");
  if (a.GetInt(key, -7) != b.GetInt(key, -7) || a.GetString(key, "-") != b.GetString(key, "-"))
    FuzzFailure("store", "a value changed across a save");
  const float fa = a.GetFloat(key, -7.0f), fb = b.GetFloat(key, -7.0f);
  if (fa != fb && !(fa != fa && fb != fb)) FuzzFailure("store", "a float changed across a save");
}

}  // namespace

int FuzzStoreFile(const uint8_t* data, size_t size) {
  static StoreRig rig;
  rig.Clear();
  {
    std::ofstream out(rig.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) FuzzFailure("store", "cannot write the input file");
  }
  Log log;
  log.SetEcho(false, false);
  Store first(rig.file, log);
  if (!first.Save()) FuzzFailure("store", "a store that was read cannot be saved");
  Store second(rig.file, log);

  // The keys the text names, whichever section they are in, and a few it does not.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> keys = {"", "level", "score", "volume"};
  for (size_t at = text.find('"'); at != std::string::npos && keys.size() < 64;) {
    const size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    keys.push_back(text.substr(at + 1, end - at - 1));
    at = text.find('"', end + 1);
  }
  for (const std::string& key : keys) ExpectSameValues(first, second, key);
  return 0;
}
