// The persistent key-value store: integers, floats and strings by key, in one JSON file in the
// data folder. Save is atomic, and several processes may save at once. A file that cannot be
// read is moved aside, an error is logged and the store starts empty, so the game runs on
// defaults instead of failing; a value of the wrong type or out of range loses only its key.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/files.h"

class Log;

class Store {
 public:
  /// `file` empty: kept in memory only. Reads the file at once.
  Store(std::filesystem::path file, Log& log);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value) { mValues[key] = value; }
  void SetFloat(const std::string& key, float value) { mValues[key] = value; }
  void SetString(const std::string& key, std::string value) { mValues[key] = std::move(value); }
  bool HasKey(const std::string& key) const { return mValues.count(key) != 0; }
  void DeleteKey(const std::string& key) { mValues.erase(key); }
  void DeleteAll() { mValues.clear(); }

  /// The largest store file a load accepts, bytes.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 20;
  /// The bytes Save would write now: a caller keeps a save within kMaxFileBytes by this.
  size_t SavedBytes() const { return Serialized().size(); }
  /// Writes the file; logs and returns false if it could not (the old file then stays).
  bool Save(WriteFault fault = WriteFault::None);
  /// Reads the file again, replacing what is in memory.
  void Reload();
  const std::filesystem::path& file() const { return mFile; }

 private:
  using Value = std::variant<int, float, std::string>;
  /// Keys ("ints.Name") that lost their value, by reason.
  struct BadKeys {
    std::vector<std::string> wrongType, outOfRange;
  };

  void Load();
  /// The file's text as Save writes it.
  std::string Serialized() const;
  /// Parses the file's text into mValues; returns why the whole file is unusable, or empty.
  std::string ReadValues(const std::string& text, BadKeys& bad);
  void MoveAside(const std::string& problem);
  void CopyAside(const BadKeys& bad);

  std::filesystem::path mFile;
  Log& mLog;
  std::map<std::string, Value> mValues;
};
