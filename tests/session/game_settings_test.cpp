/*
 * Checks how the game's settings are read from resources/Game.json, and how the sound players are
 * spawned from them. Each test writes the settings first and then starts an engine, since
 * GameSettings::Instance() belongs to the engine that loaded it. A bad field makes the whole
 * instance null and leaves one load error in the log, however often it is asked for. The spawning
 * tests then follow the music and effects players through repeated calls, a scene change and the
 * engine's end. The last test does the same loading with the shipped assets.
 */
#include "session/game_settings.h"

#include <gtest/gtest.h>

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "platform/front_doors.h"
#include "platform/scene/scene.h"
#include "session/player_state.h"
#include "support/game_assets.h"

namespace {

// Counts live root objects of one name. The persistent scene is added by hand because
// loadedScenes() does not list it and the spawned players live there. Objects already marked
// destroyed are skipped, as they may still be in their scene's list.
int CountRootsNamed(Engine& engine, const std::string& name) {
  int n = 0;
  std::vector<Scene*> scenes = engine.scenes().loadedScenes();
  scenes.push_back(engine.scenes().persistentScene());
  for (Scene* s : scenes)
    for (GameObject* r : s->GetRootGameObjects()) n += r->name() == name && !r->destroyed();
  return n;
}

}  // namespace

TEST(GameSettingsAsset, DefaultsWhenNothingIsAuthored) {
  GameAssets game;
  auto engine = game.StartEngine();
  GameSettings* s = GameSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->levelWidth(), 6.6666665f);
  EXPECT_EQ(s->levelSceneStartIdx(), 1);
  EXPECT_TRUE(s->developmentBuild());
  EXPECT_EQ(s->defaultWallWidth(), 0.0f);
  EXPECT_EQ(s->playerPrefab(), nullptr);
  EXPECT_TRUE(s->privacyPolicyUrl().empty());
  // Levels are the build's scenes from the first level index onwards; index 0, the persistent
  // scene, is not one of them.
  EXPECT_EQ(s->numLevels(), 4);
}

TEST(GameSettingsAsset, AuthoredValuesReplaceDefaults) {
  GameAssets game(6);
  // The template must exist before the settings name it: a reference that cannot be resolved makes
  // the whole load fail.
  game.assets.Write("prefabs/Ball.json", R"({"name": "Ball"})");
  game.WriteSettings(R"("m_LevelWidth": 8, "m_LevelSceneStartIdx": 2,
      "m_PrivacyPolicyUrl": "https://x.test/p", "m_DevelopmentBuild": false,
      "m_PlayerPrefab": "prefab:Ball")");
  auto engine = game.StartEngine();
  GameSettings* s = GameSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->levelWidth(), 8.0f);
  // Six scenes with the levels starting at index 2 leave 6 - 2 = 4 levels.
  EXPECT_EQ(s->numLevels(), 4);
  EXPECT_EQ(s->privacyPolicyUrl(), "https://x.test/p");
  EXPECT_FALSE(s->developmentBuild());
  ASSERT_NE(s->playerPrefab(), nullptr);
  EXPECT_EQ(s->playerPrefab()->name(), "Ball");
}

TEST(GameSettingsAsset, ChaptersNameTheChapterOfEveryLevel) {
  // The list holds the first level of each chapter, so chapter 1 is levels 1 and 2, chapter 2 is
  // levels 3 to 6, and chapter 3 runs from 7 with no upper end. Level 0 comes before them all and
  // gets chapter 0. There is one colour fewer than there are chapters.
  GameAssets game{
      5, R"("m_ChapterFirstLevels": [1, 3, 7], "m_ChapterColors": ["#ff0000", "#00ff00"])"};
  auto engine = game.StartEngine();
  const GameSettings* s = GameSettings::Instance();
  ASSERT_NE(s, nullptr);
  struct Case {
    int level;
    int chapter;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{6, 2}, Case{7, 3},
                        Case{40, 3}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    EXPECT_EQ(s->ChapterOfLevel(c.level), c.chapter);
  }
  // Chapters count from 1 but the colours are a plain list, so chapter 2 takes the second entry,
  // green.
  EXPECT_EQ(s->chapterColor(2), (Color{0.0f, 1.0f, 0.0f, 1.0f}));
  // A chapter without a colour, and none at all, show white.
  EXPECT_EQ(s->chapterColor(3), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(s->chapterColor(0), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(GameSettingsAsset, InstanceBelongsToTheEngineThatLoadedIt) {
  GameAssets game;
  auto engine = game.StartEngine();
  GameSettings* first = GameSettings::Instance();
  ASSERT_NE(first, nullptr);
  // Loading the resource by name gives the same object, not a second copy.
  EXPECT_EQ(Resources::Load<GameSettings>("Game"), first);
  engine.reset();
  EXPECT_EQ(GameSettings::Instance(), nullptr);

  // The file changes while no engine is alive; the new engine must read it afresh and not hand out
  // the width of the earlier one.
  game.WriteSettings(R"("m_LevelWidth": 5)");
  engine = game.StartEngine();
  ASSERT_NE(GameSettings::Instance(), nullptr);
  EXPECT_EQ(GameSettings::Instance()->levelWidth(), 5.0f);
}

TEST(GameSettingsAsset, BrokenFieldIsReportedWithFileAndField) {
  GameAssets game(5, R"("m_LevelWidth": "wide")");
  auto engine = game.StartEngine();
  EXPECT_EQ(GameSettings::Instance(), nullptr);
  EXPECT_TRUE(engine->log().Contains("resources/Game.json"));
  EXPECT_TRUE(engine->log().Contains("m_LevelWidth"));
}

TEST(GameSettingsAsset, FirstLevelIndexMustLieInTheBuild) {
  // Five scenes: index 0 is the persistent scene, so the levels may start at 1 to 4.
  const std::pair<const char*, bool> cases[] = {
      {"1", true},          {"4", true}, {"0", false}, {"5", false}, {"-2147483648", false},
      {"2147483647", false}};
  for (const auto& [index, valid] : cases) {
    SCOPED_TRACE(index);
    GameAssets game(5, std::string(R"("m_LevelSceneStartIdx": )") + index);
    auto engine = game.StartEngine();
    EXPECT_EQ(GameSettings::Instance() != nullptr, valid);
    GameSettings::Instance();  // asked again: the failure is not read or reported twice
    const std::vector<std::string> errors = engine->log().Errors();
    if (valid) {
      // The message is built only if the expectation fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(errors.empty()) << errors.front();
      // The highest valid start, 4, leaves 5 - 4 = 1 level, so a valid index leaves at least one.
      EXPECT_EQ(GameSettings::Instance()->numLevels(), 5 - std::stoi(index));
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    // The whole text is compared: it names the file, the field, the type, the offending value and
    // the allowed range, whose upper end follows from the five scenes.
    EXPECT_EQ(errors[0],
              std::string("LOAD: resources/Game.json: m_LevelSceneStartIdx (type GameSettings): "
                          "out of range: ") +
                  index + " (expected a level scene's build index in build.json from 1 to 4)");
    EXPECT_EQ(engine->log().loadErrors(), 1);
  }
}

TEST(GameSettingsAsset, BrokenSettingsAreReadAndReportedOnce) {
  GameAssets game(5, R"("m_LevelWidth": "wide")");
  auto engine = game.StartEngine();
  // The failure is remembered: a load retried on each call would leave three errors, not one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GameSettings::Instance(), nullptr);
  EXPECT_EQ(engine->log().Errors().size(), 1u);
  EXPECT_EQ(engine->log().loadErrors(), 1);
}

TEST(GameSettingsAsset, MissingTemplateIsReportedByName) {
  GameAssets game(5, R"("m_PlayerPrefab": "prefab:Nowhere")");
  auto engine = game.StartEngine();
  EXPECT_EQ(GameSettings::Instance(), nullptr);
  // The log must name the template that could not be found, so that an author can trace the
  // reference.
  EXPECT_TRUE(engine->log().Contains("Nowhere"));
}

// Starts an engine whose settings may name templates for the two players. The templates are
// written in SetUp, but the engine waits for Start(), because each test chooses which of them the
// settings refer to.
class Spawning : public ::testing::Test {
 protected:
  void SetUp() override {
    game.assets.Write("prefabs/Music.json",
                      R"({"name": "Music", "components": [{"type": "MusicController"}]})");
    game.assets.Write("prefabs/Sfx.json",
                      R"({"name": "Sfx", "components": [{"type": "SoundEffects"}]})");
  }
  void Start(const std::string& fields) {
    // The settings must be on disk before the engine starts, and a scene is loaded before a test
    // spawns anything.
    game.WriteSettings(fields);
    engine = game.StartEngine();
    ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
    ASSERT_NE(GameSettings::Instance(), nullptr);
  }
  GameAssets game;
  std::unique_ptr<Engine> engine;
};

TEST_F(Spawning, CreatesBothPlayersOnceAndKeepsThemAcrossScenes) {
  Start(R"("m_MusicControllerPrefab": "prefab:Music", "m_SfxPlayerPrefab": "prefab:Sfx")");
  // Despite its name, this call spawns the music controller as well as the effects player.
  GameSettings::Instance()->SpawnSfxPlayer();
  ASSERT_NE(MusicController::Instance(), nullptr);
  ASSERT_NE(SoundEffects::Instance(), nullptr);
  // The objects get fixed names, not those of their templates, which are "Music" and "Sfx".
  EXPECT_EQ(MusicController::Instance()->gameObject()->name(), "MusicController");
  EXPECT_EQ(SoundEffects::Instance()->gameObject()->name(), "SfxPlayer");

  // A second call must find the living instances and add nothing, so each name is still counted
  // once.
  GameSettings::Instance()->SpawnSfxPlayer();
  EXPECT_EQ(CountRootsNamed(*engine, "MusicController"), 1);
  EXPECT_EQ(CountRootsNamed(*engine, "SfxPlayer"), 1);

  // Both live in the persistent scene and outlast a scene replacement.
  ASSERT_NE(engine->scenes().LoadSceneImmediate(2, LoadSceneMode::Single), nullptr);
  // A frame runs after the scene change so that anything due to be removed with the old scene is
  // gone before the instances are checked.
  engine->Frame(1.0f / 60.0f);
  ASSERT_NE(MusicController::Instance(), nullptr);
  ASSERT_NE(SoundEffects::Instance(), nullptr);
  EXPECT_EQ(SoundEffects::Instance()->gameObject()->scene(), engine->scenes().persistentScene());
  EXPECT_EQ(MusicController::Instance()->gameObject()->scene(), engine->scenes().persistentScene());
}

TEST_F(Spawning, UnsetSfxTemplateCreatesOnlyTheMusic) {
  Start(R"("m_MusicControllerPrefab": "prefab:Music")");
  GameSettings::Instance()->SpawnSfxPlayer();
  EXPECT_NE(MusicController::Instance(), nullptr);
  EXPECT_EQ(SoundEffects::Instance(), nullptr);
  EXPECT_EQ(CountRootsNamed(*engine, "SfxPlayer"), 0);
  // Leaving a template out is a valid choice, so nothing is reported.
  EXPECT_TRUE(engine->log().Errors().empty());
}

TEST_F(Spawning, InstancesEndWithTheirEngine) {
  Start(R"("m_MusicControllerPrefab": "prefab:Music", "m_SfxPlayerPrefab": "prefab:Sfx")");
  GameSettings::Instance()->SpawnSfxPlayer();
  // The instances are static, so they must be cleared with the engine that owned the objects.
  engine.reset();
  EXPECT_EQ(MusicController::Instance(), nullptr);
  EXPECT_EQ(SoundEffects::Instance(), nullptr);
}

TEST(ShippedSettings, LoadAndSpawnTheSoundPlayersWithoutErrors) {
  // A temporary data directory keeps the run away from real saved data. It is declared before the
  // engine so that it outlasts it.
  TempDir data;
  Engine engine{EngineConfig{INNERLINE_ASSETS_DIR, data.path(), RegisterGameTypes}};
  GameSettings* s = GameSettings::Instance();
  ASSERT_NE(s, nullptr) << ::testing::PrintToString(engine.log().Errors());
  // An exact comparison is possible because 20/3 and the default 6.6666665 checked above are the
  // same float.
  EXPECT_EQ(s->levelWidth(), 20.0f / 3.0f);
  EXPECT_EQ(s->levelSceneStartIdx(), 1);
  ASSERT_NE(PlayerState::Instance(), nullptr);
  s->SpawnSfxPlayer();
  EXPECT_NE(MusicController::Instance(), nullptr);
  EXPECT_NE(SoundEffects::Instance(), nullptr);
  EXPECT_TRUE(engine.log().Errors().empty()) << ::testing::PrintToString(engine.log().Errors());
}
