#include "platform/store/store.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/backends/web/web.h"
#include "platform/core/log.h"

Store::Store(std::filesystem::path file, Log& log) : mFile(std::move(file)), mLog(log) {
  Load();
}

int Store::GetInt(const std::string& key, int defaultValue) const {
  auto it = mValues.find(key);
  if (it == mValues.end()) return defaultValue;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

float Store::GetFloat(const std::string& key, float defaultValue) const {
  auto it = mValues.find(key);
  if (it == mValues.end()) return defaultValue;
  if (const float* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

std::string Store::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = mValues.find(key);
  if (it == mValues.end()) return defaultValue;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void Store::Reload() {
  mValues.clear();
  Load();
}

void Store::Load() {
  if (mFile.empty() || !std::filesystem::exists(mFile)) return;
  auto text = ReadWholeFile(mFile);
  std::string problem;
  std::vector<std::string> badFields;  // readable file, values of the wrong type
  if (!text) {
    problem = "cannot be read";
  } else {
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      problem = "is not a JSON object";
    } else {
      // {"ints": {k: n}, "floats": {k: x}, "strings": {k: s}}
      for (auto& [section, want] :
           {std::pair<const char*, int>{"ints", 0}, {"floats", 1}, {"strings", 2}}) {
        if (!j.contains(section)) continue;
        const auto& sec = j[section];
        if (!sec.is_object()) {
          badFields.push_back(section);
          continue;
        }
        for (auto it = sec.begin(); it != sec.end(); ++it) {
          const auto& v = it.value();
          if (want == 0 && v.is_number_integer())
            mValues[it.key()] = v.get<int>();
          else if (want == 1 && v.is_number())
            mValues[it.key()] = v.get<float>();
          else if (want == 2 && v.is_string())
            mValues[it.key()] = v.get<std::string>();
          else
            badFields.push_back(std::string(section) + "." + it.key());
        }
      }
    }
  }
  if (problem.empty() && badFields.empty()) return;

  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  std::filesystem::path aside = mFile.string() + ".corrupt-" + std::to_string(stamp);
  std::error_code ec;
  if (!problem.empty()) {
    // Nothing in it can be trusted: move it aside and start from defaults.
    mValues.clear();
    std::filesystem::rename(mFile, aside, ec);
    mLog.Error("STORE: " + mFile.string() + " " + problem + "; starting from defaults" +
               (ec ? std::string(" (could not move it aside: ") + ec.message() + ")"
                   : ", the unreadable file is kept as " + aside.string()));
    return;
  }
  // Keep every good value; the bad ones take their defaults. A copy of the file as it was is
  // kept, since the next save no longer holds the bad values.
  std::filesystem::copy_file(mFile, aside, std::filesystem::copy_options::overwrite_existing, ec);
  std::string fields;
  for (const std::string& f : badFields) fields += (fields.empty() ? "" : ", ") + f;
  mLog.Error("STORE: " + mFile.string() + ": wrong type for " + fields +
             "; those keys take their defaults" +
             (ec ? std::string(" (could not copy the file aside: ") + ec.message() + ")"
                 : ", the file as it was is kept as " + aside.string()));
}

bool Store::Save(WriteFault fault) {
  if (mFile.empty()) return true;
  nlohmann::json j = {{"ints", nlohmann::json::object()},
                      {"floats", nlohmann::json::object()},
                      {"strings", nlohmann::json::object()}};
  for (const auto& [key, value] : mValues) {
    if (const int* i = std::get_if<int>(&value))
      j["ints"][key] = *i;
    else if (const float* f = std::get_if<float>(&value))
      j["floats"][key] = *f;
    else
      j["strings"][key] = std::get<std::string>(value);
  }
  if (WriteFileAtomically(mFile, j.dump(2) + "\n", fault)) {
    PersistDataFolder();  // in the browser the file is in memory until this copies it
    return true;
  }
  mLog.Error("STORE: could not write " + mFile.string());
  return false;
}
