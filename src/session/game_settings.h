// GameSettings: the game's settings asset (assets/resources/Game.json): object templates, the
// play area's width, the simulation step, where the level scenes begin in the build, the
// privacy-policy address and the development-build switch. It knows how many levels there are and
// creates the music controller and the sound-effect player when they are missing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/assets.h"
#include "platform/scene/loader.h"

/// The build index of the first level scene. Read checked against the running build: index 0 is
/// the persistent scene and at least one level follows, so 1 <= index < the build's scene count.
struct LevelSceneStart {
  int index = 1;
};
void ReadValue(const nlohmann::json& j, LevelSceneStart& out, ReadContext& ctx);

class GameSettings : public Object {
 public:
  GameSettings() = default;
  ~GameSettings() override;

  static void DescribeFields(FieldTable<GameSettings>& t);

  /// The shared settings: the resource "Game", loaded on first use. nullptr (after a logged
  /// error) when it is missing or broken, or when no engine runs. The asset belongs to the
  /// engine's resource cache; the pointer is cleared when that engine goes away.
  static GameSettings* Instance();

  std::shared_ptr<Material> defaultWallMaterial() const { return m_DefaultWallMaterial; }
  std::shared_ptr<Material> bouncingWallMaterial() const { return m_BouncingWallMaterial; }
  float defaultWallWidth() const { return m_DefaultWallWidth; }
  /// World units; the play area is centred on x = 0.
  float levelWidth() const { return m_LevelWidth; }
  /// Game seconds of one simulation step, whatever the display's frame time.
  float simulationStep() const { return m_SimulationStep; }
  std::shared_ptr<const Prefab> playerPrefab() const { return m_PlayerPrefab; }
  std::shared_ptr<const Prefab> cameraPrefab() const { return m_CameraPrefab; }
  std::shared_ptr<const Prefab> startModulePrefab() const { return m_StartModulePrefab; }
  int levelSceneStartIdx() const { return m_LevelSceneStartIdx.index; }
  const std::string& privacyPolicyUrl() const { return m_PrivacyPolicyUrl; }
  /// Whether this build is one for development (the "DEVELOPMENT BUILD" label, test adverts):
  /// the settings' m_DevelopmentBuild, except in a release build, which never is.
  bool developmentBuild() const { return !kReleaseBuild && m_DevelopmentBuild; }
  /// Whether the program was built as a release (Release or MinSizeRel; the page).
#ifdef INNERLINE_RELEASE_BUILD
  static constexpr bool kReleaseBuild = true;
#else
  static constexpr bool kReleaseBuild = false;
#endif

  /// The chapter (1-based) of a level number: the last chapter whose first level is at or
  /// below it; 0 when no chapters are authored or the number comes before the first.
  int ChapterOfLevel(int levelNumber) const;
  /// The colour that marks a chapter in the menu; white for a chapter without one.
  Color chapterColor(int chapter) const;
  /// For each level number of the first edition of the game (1-based, in its order), the
  /// number of the same level now; an empty list when no earlier order is known.
  const std::vector<int>& firstEditionLevels() const { return m_FirstEditionLevels; }

  /// Number of level scenes in the running build (the placeholder included), counted from the
  /// shared instance's start index whichever settings object is asked. 0 without an engine.
  int numLevels() const;

  /// Creates the music controller (object "MusicController") and the sound-effect player
  /// (object "SfxPlayer", kept across scene changes) from their templates, each unless the one
  /// made by an earlier call still lives. Safe to call any number of times.
  void SpawnSfxPlayer();

 protected:
  void OnLoaded() override;

 private:
  static GameSettings* msInstance;  // non-owning: the engine's resource cache owns it

  std::shared_ptr<Material> m_DefaultWallMaterial;
  std::shared_ptr<Material> m_BouncingWallMaterial;
  float m_DefaultWallWidth = 0.0f;
  float m_LevelWidth = 20.0f / 3.0f;
  float m_SimulationStep = 1.0f / 60.0f;
  std::shared_ptr<const Prefab> m_PlayerPrefab;
  std::shared_ptr<const Prefab> m_CameraPrefab;
  std::shared_ptr<const Prefab> m_StartModulePrefab;
  std::shared_ptr<const Prefab> m_SfxPlayerPrefab;
  std::shared_ptr<const Prefab> m_MusicControllerPrefab;
  LevelSceneStart m_LevelSceneStartIdx;
  std::string m_GameMusicAudioId;
  std::string m_PrivacyPolicyUrl;
  bool m_DevelopmentBuild = true;
  /// The first level number of each chapter, rising; the colour of each chapter.
  std::vector<int> m_ChapterFirstLevels;
  std::vector<Color> m_ChapterColors;
  std::vector<int> m_FirstEditionLevels;

  // What SpawnSfxPlayer made (a component of each object), expiring with it.
  ComponentRef<Component> mMusicController;
  ComponentRef<Component> mSfxPlayer;
};
