// A throwaway assets folder for tests of the game's flow: a build list of empty scenes, the
// settings and progress resources, and templates written on demand.
#pragma once

#include <memory>
#include <string>

#include "app/game_types.h"
#include "platform/engine.h"
#include "support/temp_dir.h"

class GameAssets {
 public:
  /// `sceneCount` empty scenes in the build (index 0 persistent), and a Game.json with the
  /// given extra fields (a JSON object body without braces, may be empty).
  explicit GameAssets(int sceneCount = 5, const std::string& settingsFields = "") {
    std::string build = R"({"scenes": [)";
    for (int i = 0; i < sceneCount; ++i) {
      const std::string file = "scenes/s" + std::to_string(i) + ".json";
      assets.Write(file, R"({"name": "s)" + std::to_string(i) + R"(", "objects": []})");
      build += (i ? ", \"" : "\"") + file + "\"";
    }
    assets.Write("build.json", build + "]}");
    WriteSettings(settingsFields);
    assets.Write("resources/Player.json", R"({"type": "PlayerState"})");
  }

  void WriteSettings(const std::string& fields) {
    assets.Write("resources/Game.json",
                 R"({"type": "GameSettings")" + (fields.empty() ? "" : ", " + fields) + "}");
  }

  /// A new engine on these assets; the data folder (and so the store) is shared by all.
  std::unique_ptr<Engine> StartEngine() const {
    return std::make_unique<Engine>(EngineConfig{assets.path(), data.path(), RegisterGameTypes});
  }

  TempDir assets;
  TempDir data;
};
