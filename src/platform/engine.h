// The engine: owns scenes, objects, time, input, the log, the store, assets and physics, and
// runs one frame in a fixed order:
//   1. input (sampled by the backend before Frame, then routed: handlers claim what they take), 2.
//   Start of new components, 3. physics step and trigger contacts, 4. Update, 5. delayed
//   routines, 6. scene loads and unloads,
//   7. LateUpdate, 8. render, 9. removal of objects destroyed during the frame.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app_pause.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/input_router.h"
#include "platform/scene/scene.h"

class Assets;
class Audio;
class ComponentRegistry;
class PhysicsWorld;
class Prefab;
class Services;
class Store;
class UiInput;

struct EngineConfig {
  /// Folder holding build.json, scenes, prefabs, materials and resources.
  std::filesystem::path assetsDir = INNERLINE_ASSETS_DIR;
  /// Folder for the persistent store; empty keeps the store in memory only.
  std::filesystem::path dataDir;
  /// Register the game's component types (the app and most tests pass the game's registrar).
  std::function<void(ComponentRegistry&)> registerTypes;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine; one exists at a time.
  static Engine* CurrentOrNull();
  static Engine& Current();

  const EngineConfig& config() const { return mConfig; }
  Log& log() { return mLog; }
  TimeState& time() { return mTime; }
  InputState& input() { return mInput; }
  /// Whether the application is away from its player; the backend reports it, the app skips
  /// frames while it holds, and the audio output is suspended.
  ApplicationPause& applicationPause() { return mApplicationPause; }
  /// The input step's handlers (UI, overlays); they run at the start of Frame.
  InputRouter& inputRouter() { return mInputRouter; }
  /// The UI's pointer and gamepad input: a handler of the input step (below overlays).
  UiInput& uiInput() { return *mUiInput; }
  SceneManager& scenes() { return *mScenes; }
  Assets& assets() { return *mAssets; }
  ComponentRegistry& registry() { return *mRegistry; }
  Store& store() { return *mStore; }
  PhysicsWorld& physics() { return *mPhysics; }
  /// The audio output, clips and master volume (silent and offline until the app opens a
  /// device).
  Audio& audio() { return *mAudio; }
  /// The outside services (adverts, analytics, social SDK, host, sound effects); the app or a
  /// test replaces the local defaults before the first frame.
  Services& services() { return *mServices; }

  /// Runs one frame of `realDt` seconds (game time clamps it to 1/3 s).
  void Frame(float realDt);
  /// Called in the render step; the backend draws here.
  void SetRenderCallback(std::function<void()> render) { mRender = std::move(render); }

  /// A new empty object: a child of `parent`, or a root of the active scene.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  /// Instantiates a template at a world position and rotation, as a child of `parent` (keeping
  /// that world placement) or as a root of the active scene. Returns nullptr on a load error.
  GameObject* Instantiate(const Prefab& prefab, Vector3 position, float rotationDegrees,
                          GameObject* parent = nullptr);
  /// Copies an object that was built from data (its authored state), placed where it is now.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  /// Marks the object and its subtree for removal at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  /// Moves a root object into the scene that survives scene changes.
  void DontDestroyOnLoad(GameObject* object);

  /// Counts the changes of which components exist and are awake, active and enabled, and of
  /// objects' parents: while it is unchanged, so is every answer of GetComponent and
  /// isActiveAndEnabled.
  uint64_t objectsVersion() const { return mObjectsVersion; }

  /// Delivers a trigger contact to the behaviours of both objects (physics calls this).
  void DeliverTriggerEnter(Collider2D& a, Collider2D& b);

  // Lifecycle plumbing used by GameObject, Component and the loader.
  void OnComponentAttached(Component& component);
  void RefreshSubtree(GameObject& object);
  void RefreshComponent(Component& component);
  /// Component::ResumeUpdates: Update is called again from the next frame's updates on.
  void ResumeUpdates(Component& component);
  /// Registers a subtree built by the loader and runs its Awake/OnEnable.
  void ActivateBuilt(GameObject& root);
  void StartRoutine(Component& owner, Wait wait, std::function<void()> fn);
  void StopRoutines(const Component& owner);

 private:
  struct Routine {
    Component* owner;
    float resumeTime;
    int resumeFrame;
    std::function<void()> fn;
    bool done = false;
  };

  /// Builds an object from its description as a root of `scene` (the active scene when null),
  /// places it with `place` (world values), moves it under `parent` keeping that placement and
  /// wakes it. Null after logging a load error.
  GameObject* BuildPlaced(const ObjectSource& source, Scene* scene, GameObject* parent,
                          const std::function<void(Transform&)>& place);
  void RegisterSubtree(GameObject& object);
  void RunStarts();
  void RunUpdates(bool late);
  /// Puts the resumed components back into mUpdaters in registration order.
  void MergeResumed();
  void RunRoutines();
  void FlushDestroyed();
  void DestroySubtreeCallbacks(GameObject& object);
  void DestroyComponentCallbacks(Component& component);
  void Unregister(Component& component);

  EngineConfig mConfig;
  Log mLog;
  TimeState mTime;
  InputState mInput;
  ApplicationPause mApplicationPause;
  InputRouter mInputRouter;
  std::unique_ptr<UiInput> mUiInput;
  std::unique_ptr<ComponentRegistry> mRegistry;
  std::unique_ptr<Assets> mAssets;
  std::unique_ptr<Store> mStore;
  std::unique_ptr<Audio> mAudio;  // before the services: the sound bank plays through it
  std::unique_ptr<Services> mServices;
  std::unique_ptr<PhysicsWorld> mPhysics;
  std::unique_ptr<SceneManager> mScenes;
  std::function<void()> mRender;

  /// Components in registration order (null: removed, until compacted), each remembering its
  /// slot through `slot`.
  struct ComponentList {
    std::vector<Component*> items;
    bool holes = false;
    void Add(Component& c, size_t Component::*slot) {
      c.*slot = items.size();
      items.push_back(&c);
    }
    void Remove(Component& c, size_t Component::*slot) {
      if (c.*slot < items.size() && items[c.*slot] == &c) {
        items[c.*slot] = nullptr;
        holes = true;
      }
    }
    void Compact(size_t Component::*slot);
  };
  void Register(Component& c);

  std::vector<Component*> mComponents;  // update order: registration order; null = removed
  // Those components whose Update or LateUpdate may be more than the base version.
  ComponentList mUpdaters;
  ComponentList mLateUpdaters;
  ComponentList mUnstarted;  // those not started yet
  // Components whose updates were paused and are resumed: they go back into mUpdaters, in
  // registration order, before the next frame's updates.
  std::vector<Component*> mResumed;
  bool mComponentRemoved = false;  // mComponents holds nulls to compact
  uint64_t mObjectsVersion = 0;
  std::vector<GameObject*> mPendingObjects;
  std::vector<Component*> mPendingComponents;
  std::vector<Routine> mRoutines;
};
