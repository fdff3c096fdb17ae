/*
 * Loads, activates and unloads scenes, and builds the text that tells which content a log message
 * is about. A load has two halves: Stage reads the file into objects held by the operation, then
 * Activate moves them into a new Scene, wakes them and notifies the listeners. Immediate loads run
 * both halves in one call, while queued ones are stepped by Advance once per frame. Unloading
 * takes a scene off the loaded list at once but keeps it in a second list until CollectUnloaded
 * finds it without roots.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/scene/loader.h"

// ---- Scene ----------------------------------------------------------------------------------

Scene::~Scene() = default;

// The vector is a snapshot of non-owning pointers, so a caller can loop over it while roots are
// adopted or released.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(mRoots.size());
  for (const auto& r : mRoots) out.push_back(r.get());
  return out;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> root) {
  root->SetSceneOfSubtree(this);
  root->mParent = nullptr;
  mRoots.push_back(std::move(root));
}

// Ownership passes to the caller. The pointer is moved out before the erase, which would otherwise
// destroy the object. An object that is not a root here gives nullptr.
std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject* root) {
  for (auto it = mRoots.begin(); it != mRoots.end(); ++it) {
    if (it->get() == root) {
      std::unique_ptr<GameObject> out = std::move(*it);
      mRoots.erase(it);
      return out;
    }
  }
  return nullptr;
}

// ---- SceneManager ---------------------------------------------------------------------------

SceneManager::SceneManager(ObjectHost& engine)
    : mEngine(engine), mPersistent(std::make_unique<Scene>("DontDestroyOnLoad", "", -1)) {
  // The persistent scene counts as loaded but never enters mScenes, so a Single load does not
  // unload it and IsLoaded answers false for it.
  mPersistent->mLoaded = true;
}

SceneManager::~SceneManager() = default;

std::string SceneManager::PathOf(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) return {};
  return mBuild[static_cast<size_t>(buildIndex)];
}

// An empty path stands for "no scene", so an empty build list entry is refused like an index out
// of range. With 3 scenes, indices 0 to 2 can pass and 3 is logged and counted.
bool SceneManager::CheckBuildIndex(int buildIndex) {
  if (!PathOf(buildIndex).empty()) return true;
  ++mFailedLoads;
  mEngine.log().Error("LOAD: no scene at build index " + std::to_string(buildIndex) +
                      " (the build has " + std::to_string(sceneCountInBuildSettings()) + ")");
  return false;
}

// The operation lives only for this call, and allowSceneActivation is not consulted.
Scene* SceneManager::LoadNow(const std::string& path, int buildIndex, LoadSceneMode mode) {
  AsyncOperation op;
  op.mBuildIndex = buildIndex;
  op.mPath = path;
  op.mMode = mode;
  return Stage(op) ? Activate(op) : nullptr;
}

Scene* SceneManager::LoadSceneImmediate(int buildIndex, LoadSceneMode mode) {
  return CheckBuildIndex(buildIndex) ? LoadNow(PathOf(buildIndex), buildIndex, mode) : nullptr;
}

Scene* SceneManager::LoadSceneFileImmediate(const std::string& path, LoadSceneMode mode) {
  return LoadNow(path, -1, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::Queue(const std::string& path, int buildIndex,
                                                    LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  op->mBuildIndex = buildIndex;
  op->mPath = path;
  op->mMode = mode;
  mOps.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (CheckBuildIndex(buildIndex)) return Queue(PathOf(buildIndex), buildIndex, mode);
  // A refused index is never queued; the caller gets an operation that is already done and failed,
  // with no scene.
  auto op = std::make_shared<AsyncOperation>();
  op->mFailed = op->mDone = true;
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneFileAsync(const std::string& path,
                                                                 LoadSceneMode mode) {
  return Queue(path, -1, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  auto op = std::make_shared<AsyncOperation>();
  op->mKind = AsyncOperation::Kind::Unload;
  if (!scene || !scene->isLoaded() || scene == mPersistent.get()) {
    op->mFailed = op->mDone = true;
    return op;
  }
  // The work happens here, so the returned operation is already done.
  Unload(scene);
  op->mProgress = 1.0f;
  op->mDone = true;
  return op;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->isLoaded() || scene == mPersistent.get()) return false;
  mActive = scene;
  return true;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  for (const auto& s : mScenes)
    if (s->buildIndex() == buildIndex && s->isLoaded()) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : mScenes)
    if (s->isLoaded()) out.push_back(s.get());
  return out;
}

// Compares addresses without dereferencing `scene`, so it can be asked about a pointer whose scene
// has since been freed.
bool SceneManager::IsLoaded(const Scene* scene) const {
  for (const auto& s : mScenes)
    if (s.get() == scene && s->isLoaded()) return true;
  return false;
}

int SceneManager::AddSceneLoadedListener(LoadedListener listener) {
  mListeners.emplace_back(mNextToken, std::move(listener));
  return mNextToken++;
}

void SceneManager::RemoveSceneLoadedListener(int token) {
  std::erase_if(mListeners, [token](const auto& p) { return p.first == token; });
}

bool SceneManager::Stage(AsyncOperation& op) {
  std::vector<LoadError> errors;
  SceneLoader loader(mEngine);
  // Only build list paths, which have an index of 0 or more, are looked up as assets.
  auto staged = loader.BuildScene(op.mPath, errors, /*inAssets=*/op.mBuildIndex >= 0);
  if (!staged) {
    mEngine.log().Error("LOAD: " + FormatErrors(errors));
    ++mFailedLoads;
    op.mFailed = op.mDone = true;
    op.mProgress = 1.0f;
    return false;
  }
  op.mStaged = std::move(staged);
  op.mProgress = 0.9f;
  return true;
}

Scene* SceneManager::Activate(AsyncOperation& op) {
  // The old scenes go only now, after staging succeeded, so a failed load leaves them in place.
  // This must precede adding the new scene, or it would be unloaded too.
  if (op.mMode == LoadSceneMode::Single) {
    for (Scene* s : loadedScenes()) Unload(s);
  }
  std::string name = op.mStaged->name;
  // A file that gives no name lends its own: "levels/level03.json" becomes "level03".
  if (name.empty()) name = std::filesystem::path(op.mPath).stem().string();
  mScenes.push_back(std::make_unique<Scene>(name, op.mPath, op.mBuildIndex));
  Scene* scene = mScenes.back().get();
  scene->mLoaded = true;
  if (!mActive || op.mMode == LoadSceneMode::Single) mActive = scene;

  // Every object exists before the first Awake runs.
  std::vector<GameObject*> roots;
  for (auto& r : op.mStaged->roots) {
    roots.push_back(r.get());
    scene->AdoptRoot(std::move(r));
  }
  op.mStaged.reset();
  for (GameObject* r : roots) mEngine.ActivateBuilt(*r);

  op.mScene = scene;
  op.mProgress = 1.0f;
  op.mDone = true;
  // Listeners may add or remove listeners; call a copy.
  auto listeners = mListeners;
  for (auto& [token, fn] : listeners) fn(*scene, op.mMode);
  return scene;
}

void SceneManager::Unload(Scene* scene) {
  // Cleared first so that the search for a new active scene below skips this one.
  scene->mLoaded = false;
  for (GameObject* r : scene->GetRootGameObjects()) mEngine.Destroy(r);
  if (mActive == scene) {
    mActive = nullptr;
    for (auto& s : mScenes)
      if (s->isLoaded()) {
        mActive = s.get();
        break;
      }
  }
  // The scene object stays until its objects are removed at the end of the frame.
  for (auto it = mScenes.begin(); it != mScenes.end(); ++it) {
    if (it->get() == scene) {
      mUnloaded.push_back(std::move(*it));
      mScenes.erase(it);
      break;
    }
  }
}

void SceneManager::Advance() {
  // One step per operation and frame: stage (read and build), then activate when allowed.
  auto ops = mOps;
  for (auto& op : ops) {
    if (op->mDone) continue;
    if (!op->mStarted) {
      op->mStarted = true;
      Stage(*op);  // a failed stage marks the operation done; activation waits for a later frame
      continue;
    }
    if (op->allowSceneActivation) Activate(*op);
  }
  std::erase_if(mOps, [](const auto& op) { return op->mDone; });
}

void SceneManager::CollectUnloaded() {
  // A scene that still has roots stays for a later call.
  std::erase_if(mUnloaded, [](const auto& s) { return s->rootCount() == 0; });
}

std::string ContentOrigin(const Scene* scene) {
  if (!scene || scene->path().empty()) return {};
  return " (scene " + scene->path() + ")";
}

std::string ContentOrigin(const GameObject& object) {
  std::string path = object.name();
  for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  const Scene* scene = object.scene();
  std::string origin = scene && !scene->path().empty() ? "scene " + scene->path() + ", " : "";
  origin += "object \"" + path + "\"";
  // The template it was built from, when that is not the scene's own file.
  for (const GameObject* o = &object; o; o = o->parent()) {
    // The nearest object with a source decides, even when it adds no text because its file is the
    // scene's own.
    if (!o->source()) continue;
    if (!scene || o->source()->file != scene->path()) origin += " from " + o->source()->file;
    break;
  }
  return " (" + origin + ")";
}
