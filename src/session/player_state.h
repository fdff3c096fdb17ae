// PlayerState: the player's progress asset (assets/resources/Player.json). It holds the
// highest level number completed, kept in the persistent store under "LevelProgress", and
// from it the number of levels the main menu offers.
#pragma once

#include "platform/core/object.h"

class Store;

class PlayerState : public Object {
 public:
  PlayerState() = default;
  ~PlayerState() override;

  /// The shared progress: the resource "Player", loaded on first use; nullptr (after a logged
  /// error) when it is missing or broken. Cleared when the engine that owns it goes away.
  static PlayerState* Instance();

  /// P: the highest level number completed so far; 0 when none.
  int levelProgress() const { return m_LevelProgress; }
  /// V = min(P + 1, number of levels): level numbers 1 … V can be chosen in the main menu.
  int numVisibleLevels() const;

  /// Records that level number `index` (1-based) has been completed. Progress never goes
  /// down: only a higher number is stored, and then the store is written to disk at once.
  void CompleteLevel(int index);

  static constexpr const char* ksLevelProgressKey = "LevelProgress";
  /// The best height reached in a level, in percent, under this prefix and the level number.
  static constexpr const char* ksBestHeightKeyPrefix = "BestHeightPercent_";
  /// Which order of the levels the stored numbers refer to: absent for the first edition.
  static constexpr const char* ksLevelOrderKey = "LevelOrder";
  static constexpr int kLevelOrder = 2;

 protected:
  /// Reads "LevelProgress" from the store (0 when absent, held to 0 … the number of levels
  /// with a logged error naming the key); progress is read only here. Numbers stored for the
  /// first edition's order of levels are moved to the same levels' numbers now, once (see
  /// MigrateFirstEdition).
  void OnLoaded() override;

 private:
  /// Progress and best heights stored by number in the first edition's order follow their
  /// levels to their numbers now (the settings' firstEditionLevels); the order is marked as
  /// current, and the store is written when something moved. A progress beyond the first
  /// edition's levels was not stored by it and is left as it is.
  void MigrateFirstEdition(Store& store);

  static PlayerState* msInstance;  // non-owning: the engine's resource cache owns it

  int m_LevelProgress = 0;
};
