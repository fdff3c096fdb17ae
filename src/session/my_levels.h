// My levels: the levels a player built, kept in the persistent store under their names, in the
// order they were first saved. Each is held as its canonical text (session/level_link.h) with
// the winning schedule that proves it, when it has one. A save that would take the store past
// what a load accepts is refused with a message naming the level, and nothing stored changes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Store;

struct MyLevel {
  std::string name;      // what the list shows; unique among My levels
  std::string level;     // the level's canonical text
  std::string schedule;  // --hold ranges that win it at 1/60 s; empty while unproven
};

/// Checks a level's canonical text the way the game will load it; returns the loader's
/// messages, or empty when the level is fine.
using LevelCheck = std::function<std::string(const std::string& canonical)>;

class MyLevels {
 public:
  /// Characters a level's name may have.
  static constexpr size_t kMaxNameChars = 64;
  /// Levels the list may hold.
  static constexpr size_t kMaxLevels = 200;

  /// `check` (optional) is run on every level saved or imported (gameplay/level_check.h has
  /// the loader's).
  explicit MyLevels(Store& store, LevelCheck check = {});

  /// The names, in the order they were first saved.
  std::vector<std::string> Names() const;
  /// The level of that name, or nothing.
  std::optional<MyLevel> Find(const std::string& name) const;

  /// Adds the level, or replaces the one of its name, and writes the store. False with `error`
  /// naming the level ("\"Spiral\" cannot be saved: ...") when the name is empty or too long,
  /// the text is not a level, the list is full, the store would pass its limit, or the write
  /// fails; the store then holds what it held before.
  bool Save(MyLevel level, std::string& error);
  /// Removes the level and writes the store. False with `error` when there is none of that name.
  bool Remove(const std::string& name, std::string& error);

  /// The level as a level file (laid out like the shipped ones), to write where the player
  /// chooses. Nothing when there is none of that name.
  std::optional<std::string> Export(const std::string& name) const;
  /// Saves a level file's text as a level of My levels: named by the file's "name" unless
  /// `name` is given, made unique with " (2)", " (3)", ... Returns the name it was saved under,
  /// or nothing with `error` as Save gives it.
  std::optional<std::string> Import(const std::string& fileText, std::string name,
                                    std::string& error);

 private:
  void WriteNames(const std::vector<std::string>& names);

  Store& mStore;
  LevelCheck mCheck;
};
