// Assets by name: the build list and layer names, object templates, materials with named float
// properties, sprites, and resource objects. Everything is read from the assets folder once and
// cached; a missing or broken file is logged with its name (once) and yields nullptr.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

class ComponentRegistry;
class Log;
class Object;
class ObjectHost;

/// An object template (assets/prefabs/NAME.json): one object description, instantiated through
/// Engine::Instantiate.
class Prefab {
 public:
  Prefab(std::string name, std::string file, std::shared_ptr<const nlohmann::json> data)
      : mName(std::move(name)), mFile(std::move(file)), mData(std::move(data)) {}
  const std::string& name() const { return mName; }
  const std::string& file() const { return mFile; }
  const nlohmann::json& data() const { return *mData; }
  const std::shared_ptr<const nlohmann::json>& document() const { return mData; }

 private:
  std::string mName;
  std::string mFile;
  std::shared_ptr<const nlohmann::json> mData;
};

/// Ids for material property names ("_MaxDistance"), stable for the program's lifetime.
class Shader {
 public:
  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);
};

/// A shader name and its float and colour properties (assets/materials/NAME.json).
class Material {
 public:
  std::string name;
  std::string shader;
  Color color;

  void SetFloat(int id, float value);
  void SetFloat(std::string_view property, float value) {
    SetFloat(Shader::PropertyToID(property), value);
  }
  float GetFloat(int id) const;
  bool HasFloat(int id) const { return mFloats.count(id) != 0; }
  const std::unordered_map<int, float>& floats() const { return mFloats; }
  /// Bumped by every change, so renderers know when to upload uniforms again.
  uint32_t version() const { return mVersion; }

 private:
  std::unordered_map<int, float> mFloats;
  uint32_t mVersion = 0;
};

/// A sprite: drawn procedurally by the renderer from its shape and colour
/// (assets/sprites/NAME.json).
struct Sprite {
  std::string name;
  std::string shape = "circle";  // circle, ring, disc-soft, star, square, spark, gradient
  Color color;
  Vector2 size{1.0f, 1.0f};  // world units at scale 1
};

class Assets {
 public:
  Assets(std::filesystem::path root, Log& log, ComponentRegistry& registry);
  ~Assets();

  /// The engine whose parts (its audio, for clips) fields read through these assets may use;
  /// null when the assets are read without an engine (tools, fuzz targets).
  ObjectHost* host() const { return mHost; }
  void SetHost(ObjectHost& host) { mHost = &host; }

  const std::filesystem::path& root() const { return mRoot; }
  /// Reads assets/build.json: scene paths and layer names. Logs and returns false on error.
  bool LoadBuildFile(std::vector<std::string>& scenes);

  int NameToLayer(std::string_view name) const;  // -1 if unknown
  const std::string& LayerToName(int layer) const;
  void SetLayers(std::vector<std::string> layers) { mLayers = std::move(layers); }

  /// Cached by name, failures too. A missing file yields nullptr silently (the caller reports
  /// who asked for it); a broken one is logged, once.
  std::shared_ptr<const Prefab> GetPrefab(const std::string& name);
  std::shared_ptr<Material> GetMaterial(const std::string& name);
  std::shared_ptr<const Sprite> GetSprite(const std::string& name);
  /// A resource object (assets/resources/NAME.json, {"type": ..., fields}), owned by the cache.
  Object* LoadResource(const std::string& name);

  /// Reads a content file under the assets folder (at most kMaxContentFileBytes); logs why and
  /// returns nothing if it cannot be read.
  std::optional<std::string> ReadText(const std::string& relativePath);
  /// Reads and parses a JSON file; errors name the file, line and column.
  std::shared_ptr<const nlohmann::json> ReadJson(const std::string& relativePath);
  /// Parses JSON text; on failure returns nullptr and sets `error` to "line L, column C: ...".
  static std::shared_ptr<const nlohmann::json> ParseJson(const std::string& text,
                                                         std::string& error);
  /// A path as given on the command line: absolute, under the assets folder, or relative to
  /// the working directory. Content's own references never go through it (they name files
  /// under the assets folder only: IsNameInsideAssets, then root() / name).
  std::filesystem::path Resolve(const std::string& path) const;

  /// Holds a scene file's text under `name` (a level opened from a link or built in the
  /// editor): loading the scene file `name` reads this text instead of the disk, so a retry
  /// loads it again. Replaces an earlier text of that name.
  void SetMemoryFile(const std::string& name, std::string text);
  /// The text held under `name`, or null.
  const std::string* MemoryFile(const std::string& name) const;

 private:
  /// Reads a JSON object whose keys `readField` handles (false: unknown key); logs the errors.
  bool ReadFieldsFile(const std::string& file, const char* knownFields,
                      const std::function<bool(const std::string&, const nlohmann::json&,
                                               class ReadContext&)>& readField);

  std::filesystem::path mRoot;
  Log& mLog;
  ComponentRegistry& mRegistry;
  std::vector<std::string> mLayers{"Default"};
  std::unordered_map<std::string, std::shared_ptr<const Prefab>> mPrefabs;
  std::unordered_map<std::string, std::shared_ptr<Material>> mMaterials;
  std::unordered_map<std::string, std::shared_ptr<const Sprite>> mSprites;
  std::unordered_map<std::string, std::unique_ptr<Object>> mResources;
  std::unordered_map<std::string, std::string> mMemoryFiles;
  ObjectHost* mHost = nullptr;  // not owned
};
