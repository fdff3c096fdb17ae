#include "platform/store/store.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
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

namespace {

// Temp files of saves cut short by a crash are removed at the next load once this old: far
// longer than any save takes, so a save in progress in another process is never touched.
constexpr std::chrono::minutes kAbandonedTempAge{10};

// A store holds a few dozen short values; a file far larger is not one of ours.
constexpr std::uintmax_t kMaxStoreBytes = Store::kMaxFileBytes;

// Why the entry at `file` cannot hold a store, or empty when it is a plain file (or a link to
// one) or absent (`absent` then set).
std::string EntryProblem(const std::filesystem::path& file, bool& absent) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(file, ec);
  absent = st.type() == std::filesystem::file_type::not_found;
  if (absent || st.type() == std::filesystem::file_type::regular) return "";
  if (st.type() == std::filesystem::file_type::directory) return "is a directory, not a file";
  if (ec) return "cannot be read (" + ec.message() + ")";
  return "is not a regular file";
}

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string ParseMessage(const nlohmann::json::exception& e) {
  const std::string what = e.what();
  const size_t tag = what.find("] ");
  return tag == std::string::npos ? what : what.substr(tag + 2);
}

// A name beside `file` that nothing has yet, for a copy kept aside.
std::filesystem::path AsidePath(const std::filesystem::path& file) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string base = file.string() + ".corrupt-" + std::to_string(stamp);
  std::filesystem::path aside = base;
  std::error_code ec;
  for (int n = 2; n < 100 && std::filesystem::symlink_status(aside, ec).type() !=
                                 std::filesystem::file_type::not_found;
       ++n)
    aside = base + "-" + std::to_string(n);
  return aside;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

enum class Read { Ok, WrongType, OutOfRange };

// `kind` is the section's first letter: 'i'nts, 'f'loats or 's'trings.
Read ReadValue(char kind, const nlohmann::json& v, std::variant<int, float, std::string>& out) {
  constexpr int64_t kIntMin = std::numeric_limits<int>::min();
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  if (kind == 'i') {
    if (v.is_number_unsigned()) {
      if (v.get<uint64_t>() > static_cast<uint64_t>(kIntMax)) return Read::OutOfRange;
    } else if (v.is_number_integer()) {
      const int64_t n = v.get<int64_t>();
      if (n < kIntMin || n > kIntMax) return Read::OutOfRange;
    } else if (v.is_number_float()) {
      // A whole number too large for the JSON reader's integers, such as 1e12.
      const double d = v.get<double>();
      const bool whole = std::isfinite(d) && std::trunc(d) == d;
      return whole && (d < kIntMin || d > kIntMax) ? Read::OutOfRange : Read::WrongType;
    } else {
      return Read::WrongType;
    }
    out = static_cast<int>(v.get<int64_t>());
  } else if (kind == 'f') {
    if (!v.is_number()) return Read::WrongType;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      return Read::OutOfRange;
    out = static_cast<float>(d);
  } else {
    if (!v.is_string()) return Read::WrongType;
    out = v.get<std::string>();
  }
  return Read::Ok;
}

}  // namespace

void Store::Load() {
  if (mFile.empty()) return;
  if (const int removed = RemoveAbandonedTempFiles(mFile, kAbandonedTempAge))
    mLog.Info("STORE: removed " + std::to_string(removed) + " temp file(s) of interrupted saves");
  bool absent = false;
  std::string problem = EntryProblem(mFile, absent);
  if (absent) return;
  BadKeys bad;
  if (problem.empty()) {
    std::string why;
    const std::optional<std::string> text = ReadWholeFile(mFile, &why, kMaxStoreBytes);
    if (!text)
      problem = why;
    else
      problem = ReadValues(*text, bad);
  }
  if (!problem.empty()) {
    mValues.clear();
    MoveAside(problem);
  } else if (!bad.wrongType.empty() || !bad.outOfRange.empty()) {
    CopyAside(bad);
  }
}

std::string Store::ReadValues(const std::string& text, BadKeys& bad) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return "is not valid JSON (" + ParseMessage(e) + ")";
  }
  if (!j.is_object()) return "is not a JSON object";
  // {"ints": {k: n}, "floats": {k: x}, "strings": {k: s}}; other sections are left alone.
  for (const char* section : {"ints", "floats", "strings"}) {
    const auto sec = j.find(section);
    if (sec == j.end()) continue;
    if (!sec->is_object()) {
      bad.wrongType.push_back(section);
      continue;
    }
    for (auto it = sec->begin(); it != sec->end(); ++it) {
      const std::string key = std::string(section) + "." + it.key();
      Value value;
      switch (ReadValue(section[0], it.value(), value)) {
        case Read::Ok:
          mValues[it.key()] = std::move(value);
          break;
        case Read::WrongType:
          bad.wrongType.push_back(key);
          break;
        case Read::OutOfRange:
          bad.outOfRange.push_back(key);
          break;
      }
    }
  }
  return "";
}

// Nothing in the file can be trusted: it is moved aside whole (a folder or link too, as it is:
// a rename in the same folder loses nothing) and the store starts from defaults.
void Store::MoveAside(const std::string& problem) {
  const std::filesystem::path aside = AsidePath(mFile);
  std::error_code ec;
  std::filesystem::rename(mFile, aside, ec);
  mLog.Error("STORE: " + mFile.string() + " " + problem + "; starting from defaults" +
             (ec ? " (could not move it aside: " + ec.message() + ")"
                 : ", it is kept as " + aside.string()));
}

// Every good value is kept; the bad ones take their defaults. A copy of the file as it was is
// kept, since the next save no longer holds the bad values.
void Store::CopyAside(const BadKeys& bad) {
  const std::filesystem::path aside = AsidePath(mFile);
  std::error_code ec;
  std::filesystem::copy_file(mFile, aside, ec);
  std::string what;
  if (!bad.wrongType.empty()) what = "wrong type for " + Joined(bad.wrongType);
  if (!bad.outOfRange.empty())
    what += (what.empty() ? "" : "; ") + std::string("out of range for ") + Joined(bad.outOfRange);
  mLog.Error("STORE: " + mFile.string() + ": " + what + "; those keys take their defaults" +
             (ec ? " (could not copy the file aside: " + ec.message() + ")"
                 : ", the file as it was is kept as " + aside.string()));
}

std::string Store::Serialized() const {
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
  return j.dump(2) + "\n";
}

bool Store::Save(WriteFault fault) {
  if (mFile.empty()) return true;
  std::string error;
  if (WriteFileAtomically(mFile, Serialized(), fault, &error)) {
    PersistDataFolder();  // in the browser the file is in memory until this copies it
    return true;
  }
  mLog.Error("STORE: could not write " + mFile.string() + ": " + error);
  return false;
}
