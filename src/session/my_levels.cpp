/*
 * Keeps a player's levels in the store as one list of names plus one entry per level, and reads
 * both afresh on each call instead of caching them. The list decides what exists and in which
 * order, so saving and removing must keep it in step with the entries. Both change the store in
 * memory first and then write it out. Import ends in Save, so files pass the same checks as built
 * levels.
 */
#include "session/my_levels.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/store/store.h"
#include "session/level_link.h"

namespace {
// The store's keys: the list of names, and one entry per level.
constexpr const char* kNamesKey = "MyLevels";
// "Spiral" is kept under "MyLevels/Spiral". The slash keeps every entry apart from the list's own
// key, whatever the name.
std::string LevelKey(const std::string& name) {
  return "MyLevels/" + name;
}

// The names as stored: a JSON array of strings; anything else reads as none.
std::vector<std::string> ParseNames(const std::string& text) {
  std::vector<std::string> names;
  // With exceptions off, bad text gives a discarded value, which is not an array and so reads as
  // no names.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_array()) return names;
  for (const auto& v : j)
    if (v.is_string()) names.push_back(v.get<std::string>());
  return names;
}
}  // namespace

MyLevels::MyLevels(Store& store, LevelCheck check) : mStore(store), mCheck(std::move(check)) {}

std::vector<std::string> MyLevels::Names() const {
  return ParseNames(mStore.GetString(kNamesKey, "[]"));
}

// A level needs both its name in the list and a readable entry; an entry whose name is not listed
// is not found. A missing schedule reads as empty.
std::optional<MyLevel> MyLevels::Find(const std::string& name) const {
  const std::vector<std::string> names = Names();
  if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
  const nlohmann::json j = nlohmann::json::parse(mStore.GetString(LevelKey(name)), nullptr, false);
  if (!j.is_object() || !j.contains("level") || !j["level"].is_string()) return std::nullopt;
  MyLevel level{name, j["level"].get<std::string>(), j.value("schedule", "")};
  return level;
}

// Changes the store in memory only; the caller still has to call mStore.Save().
void MyLevels::WriteNames(const std::vector<std::string>& names) {
  mStore.SetString(kNamesKey, nlohmann::json(names).dump());
}

bool MyLevels::Save(MyLevel level, std::string& error) {
  const std::string who = "\"" + level.name + "\" cannot be saved: ";
  if (level.name.empty()) {
    error = "a level cannot be saved without a name";
    return false;
  }
  if (level.name.size() > kMaxNameChars) {
    error = who + "its name is longer than " + std::to_string(kMaxNameChars) + " characters";
    return false;
  }
  // Serializing is the test, as dump throws on invalid UTF-8. Found later, in WriteNames, the same
  // throw would leave an entry written without its name in the list.
  try {
    (void)nlohmann::json(level.name).dump();  // the store keeps UTF-8 text only
  } catch (const nlohmann::json::exception&) {
    error = "a level cannot be saved under a name that is not UTF-8 text";
    return false;
  }
  std::string why;
  std::optional<std::string> canonical = CanonicalLevelText(level.level, why);
  if (!canonical) {
    error = who + why;
    return false;
  }
  // The check sees the canonical text, exactly what will be stored.
  if (mCheck) {
    if (std::string problem = mCheck(*canonical); !problem.empty()) {
      error = who + problem;
      return false;
    }
  }
  std::vector<std::string> names = Names();
  const bool known = std::find(names.begin(), names.end(), level.name) != names.end();
  // Replacing a level does not lengthen the list, so it still works when all 200 places are taken.
  if (!known && names.size() >= kMaxLevels) {
    error = who + "My levels holds " + std::to_string(kMaxLevels) + " levels already";
    return false;
  }
  // The change in memory first; undone when the store would pass its limit or cannot be
  // written, so what is stored stays as it was.
  const std::string key = LevelKey(level.name);
  // Whether a key existed is noted apart from its value, so that undo can delete a new key rather
  // than leave it behind with a default.
  const bool hadEntry = mStore.HasKey(key);
  const std::string oldEntry = mStore.GetString(key);
  const std::string oldNames = mStore.GetString(kNamesKey, "[]");
  const bool hadNames = mStore.HasKey(kNamesKey);
  nlohmann::ordered_json entry = {{"level", *canonical}};
  if (!level.schedule.empty()) entry["schedule"] = level.schedule;
  mStore.SetString(key, entry.dump());
  // A replaced level keeps its place in the list.
  if (!known) {
    names.push_back(level.name);
    WriteNames(names);
  }
  auto undo = [&] {
    if (hadEntry)
      mStore.SetString(key, oldEntry);
    else
      mStore.DeleteKey(key);
    if (hadNames)
      mStore.SetString(kNamesKey, oldNames);
    else
      mStore.DeleteKey(kNamesKey);
  };
  // Measured with the change already made, because escaping the level's quotes inside the entry
  // makes it longer than the canonical text. Exactly kMaxBytes still passes.
  const size_t bytes = mStore.Text().size();
  if (bytes > Store::kMaxBytes) {
    undo();
    error = who + "the store would grow to " + std::to_string(bytes) +
            " bytes, past its limit of " + std::to_string(Store::kMaxBytes) +
            "; remove a level of My levels first";
    return false;
  }
  if (!mStore.Save()) {
    undo();
    error = who + "the store could not be written (the log says why)";
    return false;
  }
  return true;
}

// Unlike Save, a failed write is not undone: the result is false, yet the level is already gone
// from the store in memory.
bool MyLevels::Remove(const std::string& name, std::string& error) {
  std::vector<std::string> names = Names();
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) {
    error = "My levels has no level \"" + name + "\"";
    return false;
  }
  names.erase(it);
  WriteNames(names);
  mStore.DeleteKey(LevelKey(name));
  if (!mStore.Save()) {
    error = "\"" + name + "\" was removed, but the store could not be written (the log says why)";
    return false;
  }
  return true;
}

// The schedule is left out, so a level exported and imported again comes back unproven.
std::optional<std::string> MyLevels::Export(const std::string& name) const {
  std::optional<MyLevel> level = Find(name);
  if (!level) return std::nullopt;
  return LevelFileText(level->level);
}

std::optional<std::string> MyLevels::Import(const std::string& fileText, std::string name,
                                            std::string& error) {
  std::string why;
  std::optional<std::string> canonical = CanonicalLevelText(fileText, why);
  if (!canonical) {
    error = "the level file cannot be imported: " + why;
    return std::nullopt;
  }
  if (name.empty()) {
    // An empty "name" in the file is taken as it is, and Save then refuses it; the default name
    // covers only a missing or non-text one.
    const nlohmann::json j = nlohmann::json::parse(*canonical, nullptr, false);
    name = j.is_object() && j.contains("name") && j["name"].is_string()
               ? j["name"].get<std::string>()
               : std::string("Imported level");
  }
  const std::vector<std::string> names = Names();
  const std::string base = name;
  // With "Spiral" and "Spiral (2)" taken, n reaches 3 and gives "Spiral (3)". The suffix counts
  // toward the length limit in Save.
  for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n)
    name = base + " (" + std::to_string(n) + ")";
  // The name is unused by now, so this adds a level and never replaces one.
  if (!Save({name, *canonical, ""}, error)) return std::nullopt;
  return name;
}
