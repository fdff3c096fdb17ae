// The persistent key-value store: integers, floats and strings by key (one value per type and
// key), in one JSON file in the data folder. Save is atomic, and several processes may save at
// once. Sections of the file the game does not know are written back as they were read, byte
// for byte. A save never writes more than the load accepts. A file that cannot be read is moved
// aside, an error is logged and the store starts empty, so the game runs on defaults instead of
// failing; a file only too large keeps the values it holds that fit; a value of the wrong type
// or out of range loses only its key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/files.h"

class Log;

class Store {
 public:
  /// The largest file the store reads and writes.
  static constexpr std::uintmax_t kMaxBytes = std::uintmax_t{1} << 20;

  /// `file` empty: kept in memory only. Reads the file at once.
  Store(std::filesystem::path file, Log& log);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  /// A key or string that is not UTF-8, or a float that is not finite, cannot be written to the
  /// file: it is refused with a logged error and the value stays as it was.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);
  /// Whether the key has a value of any type.
  bool HasKey(const std::string& key) const;
  /// Removes the key's values of every type.
  void DeleteKey(const std::string& key);
  /// Removes every value; the sections the game does not know stay.
  void DeleteAll();

  /// Writes the file; logs and returns false if it could not, or if it would be larger than
  /// kMaxBytes (the old file then stays).
  bool Save(WriteFault fault = WriteFault::None);
  /// Reads the file again, replacing what is in memory.
  void Reload();
  const std::filesystem::path& file() const { return mFile; }
  /// Runs after each write of the file: the web backend copies the data folder, which lives in
  /// the browser's memory, to lasting storage there. None by default.
  void SetAfterSave(std::function<void()> afterSave) { mAfterSave = std::move(afterSave); }

  /// A top-level member of the file other than "ints", "floats" and "strings": its key and its
  /// value as the file had them, written back as they are.
  struct OtherSection {
    std::string key;   // decoded
    std::string text;  // `"key": value`, the bytes of the file
  };
  const std::map<std::string, int>& ints() const { return mInts; }
  const std::map<std::string, float>& floats() const { return mFloats; }
  const std::map<std::string, std::string>& strings() const { return mStrings; }
  const std::vector<OtherSection>& otherSections() const { return mOther; }

  /// The file's text for what is held now (what Save writes).
  std::string Text() const;

 private:
  /// Keys ("ints.Name") that lost their value, by reason.
  struct BadKeys {
    std::vector<std::string> wrongType, outOfRange;
  };

  void Load();
  /// Parses the file's text into the values; returns why the whole file is unusable, or empty.
  std::string ReadValues(const std::string& text, BadKeys& bad);
  /// A file over kMaxBytes: keeps the values it holds, as far as it can be read, that fit in a
  /// store of kMaxBytes, moves the file aside and saves what was kept.
  void Salvage(std::uintmax_t size);
  void MoveAside(const std::string& problem);
  void CopyAside(const BadKeys& bad);
  bool Writable(const std::string& key, const std::string* value) const;

  std::filesystem::path mFile;
  Log& mLog;
  std::map<std::string, int> mInts;
  std::map<std::string, float> mFloats;
  std::map<std::string, std::string> mStrings;
  std::vector<OtherSection> mOther;
  std::function<void()> mAfterSave;
};
