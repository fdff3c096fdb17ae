// Scenes by build index: additive asynchronous loads that advance over frames, activation that
// can be held back, unloads, the active scene and the scene-loaded notification.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

struct StagedObjects;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  Scene(std::string name, std::string path, int buildIndex)
      : mName(std::move(name)), mPath(std::move(path)), mBuildIndex(buildIndex) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return mName; }
  /// The scene file as named in the build list (or on the command line).
  const std::string& path() const { return mPath; }
  /// Index in the build list; -1 for a scene loaded from a file outside it.
  int buildIndex() const { return mBuildIndex; }
  bool isLoaded() const { return mLoaded; }

  std::vector<GameObject*> GetRootGameObjects() const;
  int rootCount() const { return static_cast<int>(mRoots.size()); }

 private:
  friend class Engine;
  friend class GameObject;
  friend class SceneManager;

  void AdoptRoot(std::unique_ptr<GameObject> root);
  std::unique_ptr<GameObject> ReleaseRoot(GameObject* root);

  std::string mName;
  std::string mPath;
  int mBuildIndex;
  bool mLoaded = false;
  std::vector<std::unique_ptr<GameObject>> mRoots;
};

/// Which content a run-time message is about, appended to its text so a level designer knows
/// which file to open: " (scene levels/level03.json)" for a scene, and for an object
/// " (scene levels/level03.json, object \"Walls/Start\")", with " from prefabs/Player.json" when
/// the object was built from a template. Empty for a scene of no file (the persistent one).
std::string ContentOrigin(const Scene* scene);
std::string ContentOrigin(const GameObject& object);

/// A scene load or unload in progress. Loads stop at progress 0.9 until activation is allowed.
class AsyncOperation {
 public:
  float progress() const { return mProgress; }
  bool isDone() const { return mDone; }
  /// True when the load failed (the error is in the log); isDone is then true as well.
  bool failed() const { return mFailed; }
  bool allowSceneActivation = true;
  /// The loaded scene once done (loads only).
  Scene* scene() const { return mScene; }

 private:
  friend class SceneManager;
  enum class Kind { Load, Unload } mKind = Kind::Load;
  int mBuildIndex = -1;
  std::string mPath;
  LoadSceneMode mMode = LoadSceneMode::Additive;
  float mProgress = 0.0f;
  bool mDone = false;
  bool mFailed = false;
  bool mStarted = false;
  Scene* mScene = nullptr;
  std::shared_ptr<StagedObjects> mStaged;
};

class SceneManager {
 public:
  explicit SceneManager(ObjectHost& engine);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  /// Build list paths, relative to the assets folder; index 0 is the persistent scene.
  void SetBuildList(std::vector<std::string> scenePaths) { mBuild = std::move(scenePaths); }
  const std::vector<std::string>& buildList() const { return mBuild; }
  int sceneCountInBuildSettings() const { return static_cast<int>(mBuild.size()); }

  /// Loads at once (start-up and tools). Returns nullptr after logging the error.
  Scene* LoadSceneImmediate(int buildIndex, LoadSceneMode mode);
  Scene* LoadSceneFileImmediate(const std::string& path, LoadSceneMode mode);

  /// Starts an asynchronous load; it advances in the frame's scene step.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode);
  /// Loads a file outside the build list asynchronously (build index -1).
  std::shared_ptr<AsyncOperation> LoadSceneFileAsync(const std::string& path, LoadSceneMode mode);
  /// Destroys the scene's objects at the end of the frame; the scene is unloaded at once.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

  Scene* GetActiveScene() const { return mActive; }
  bool SetActiveScene(Scene* scene);
  /// A loaded scene by build index, or nullptr.
  Scene* GetSceneByBuildIndex(int buildIndex) const;
  std::vector<Scene*> loadedScenes() const;
  /// Whether `scene` is still one of the loaded scenes (a handle that has not been unloaded).
  bool IsLoaded(const Scene* scene) const;
  /// The scene that holds objects marked to survive scene changes.
  Scene* persistentScene() const { return mPersistent.get(); }

  using LoadedListener = std::function<void(Scene&, LoadSceneMode)>;
  int AddSceneLoadedListener(LoadedListener listener);
  void RemoveSceneLoadedListener(int token);

  /// Scene loads that failed so far. Each logged one LOAD error and told its caller (a null
  /// scene, a failed operation), so the app can tell these from content failures nobody hears of.
  int failedLoads() const { return mFailedLoads; }

  /// Frame step: advances pending operations and fires the loaded notifications.
  void Advance();
  /// Frees the scenes unloaded this frame; called after their objects are gone.
  void CollectUnloaded();

 private:
  std::string PathOf(int buildIndex) const;
  /// Logs and returns false when the build has no scene at that index.
  bool CheckBuildIndex(int buildIndex);
  Scene* LoadNow(const std::string& path, int buildIndex, LoadSceneMode mode);
  std::shared_ptr<AsyncOperation> Queue(const std::string& path, int buildIndex,
                                        LoadSceneMode mode);
  bool Stage(AsyncOperation& op);
  Scene* Activate(AsyncOperation& op);
  void Unload(Scene* scene);

  ObjectHost& mEngine;  // the engine, as its objects see it
  std::vector<std::string> mBuild;
  std::vector<std::unique_ptr<Scene>> mScenes;
  std::vector<std::unique_ptr<Scene>> mUnloaded;
  std::unique_ptr<Scene> mPersistent;
  Scene* mActive = nullptr;
  std::vector<std::shared_ptr<AsyncOperation>> mOps;
  std::vector<std::pair<int, LoadedListener>> mListeners;
  int mNextToken = 1;
  int mFailedLoads = 0;
};
