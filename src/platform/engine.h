// The engine: owns scenes, objects, time, input, the log, the store, assets and physics. A
// display frame runs the simulation steps that are due (fixed steps from an accumulator), then
// draws. One step, in this order:
//   1. input (gathered by the backend since the last step, then routed: handlers claim what they
//   take), 2. Start of new components, 3. physics step and trigger contacts, 4. Update,
//   5. delayed routines, 6. scene loads and unloads, 7. LateUpdate, 8. removal of objects
//   destroyed during the step.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app_pause.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/object_host.h"
#include "platform/core/step_clock.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/input_router.h"
#include "platform/render/draw_context.h"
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
  /// The least severe log lines echoed to stderr (all are kept in the log either way).
  LogLevel logEcho = LogLevel::Error;
};

class Engine : private ObjectHost {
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
  /// The input step's handlers (UI, overlays); they run at the start of every step.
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

  /// What the backend's renderer reads to draw this frame.
  DrawContext drawContext() { return {mShadersDir, mLog, mTime}; }

  /// Runs one display frame of `realDt` seconds: every simulation step due in it (at most the
  /// step clock's bound), then the render step. Returns the number of steps run.
  int Frame(double realDt);
  /// The simulation step, game seconds (> 0); 1/60 s until set.
  void SetSimulationStep(float seconds);
  /// The accumulator of display time; its bound on steps per frame is 0 (every due step) until
  /// the app sets one for a real clock.
  StepClock& stepClock() { return mStepClock; }
  /// Whether each step records where the world's renderers and the camera are, so a frame
  /// between steps draws them carried on (a backend that draws turns it on).
  void SetRecordsDrawnMotion(bool on) { mRecordsDrawnMotion = on; }
  /// Called after every simulation step (the app's --trace).
  void SetAfterStepCallback(std::function<void()> afterStep) { mAfterStep = std::move(afterStep); }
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
  void Destroy(GameObject* object) override;
  void Destroy(Component* component);
  /// Keeps the object through scene replacement: its root object (and so the whole tree, the
  /// object's siblings included) moves into the scene that survives scene changes.
  void DontDestroyOnLoad(GameObject* object) override;

  /// Delivers a trigger contact to the behaviours of both objects, as the physics step does
  /// after it (tests use it to stage a contact).
  void DeliverTriggerEnter(Collider2D& a, Collider2D& b) override;

  /// The engine as its objects see it (what the loader builds with).
  ObjectHost& host() { return *this; }

 private:
  // The lifecycle plumbing that GameObject, Component, the loader and the physics step reach
  // through ObjectHost.
  Engine& engine() override { return *this; }
  void OnComponentAttached(Component& component) override;
  void RefreshSubtree(GameObject& object) override;
  void RefreshComponent(Component& component) override;
  void ResumeUpdates(Component& component) override;
  void ActivateBuilt(GameObject& root) override;
  void StartRoutine(Component& owner, Wait wait, std::function<void()> fn) override;
  void StopRoutines(const Component& owner) override;
  std::unique_ptr<GameObject> ReleaseRoot(GameObject& root) override;
  void AdoptRoot(std::unique_ptr<GameObject> root, Scene* scene) override;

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
  /// One simulation step (the order at the top of this file).
  void Step(float realSinceLastStep);
  void RecordDrawnMotion();
  void RunStarts();
  void RunUpdates(bool late);
  /// Puts the resumed components back into mUpdaters in registration order.
  void MergeResumed();
  /// An unstarted component that waited disabled was enabled: back into mUnstarted.
  void ReturnUnstarted(Component& c);
  void RunRoutines();
  void FlushDestroyed();
  void DestroySubtreeCallbacks(GameObject& object);
  void DestroyComponentCallbacks(Component& component);
  void Unregister(Component& component);

  EngineConfig mConfig;
  std::filesystem::path mShadersDir;  // assetsDir/shaders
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
  std::function<void()> mAfterStep;
  StepClock mStepClock;
  double mRealSinceStep = 0.0;  // real seconds since the last step
  bool mRecordsDrawnMotion = false;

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
  /// Puts the components of `pending` into `list` at their places in registration order
  /// (those registered, not destroyed and not listed already) and clears `pending`.
  static void MergeInto(ComponentList& list, std::vector<Component*>& pending,
                        size_t Component::*slot, const std::vector<Component*>& registered);

  std::vector<Component*> mComponents;  // update order: registration order; null = removed
  // Those components whose Update or LateUpdate may be more than the base version.
  ComponentList mUpdaters;
  ComponentList mLateUpdaters;
  ComponentList mUnstarted;  // those not started yet
  // Components whose updates were paused and are resumed: they go back into mUpdaters, in
  // registration order, before the next frame's updates.
  std::vector<Component*> mResumed;
  // Components started by this step's starts: they join mLateUpdaters, in registration order,
  // before its late updates (and mUpdaters through mResumed). Until it starts, a component is
  // in neither list, so one that waits disabled for its start costs the updates nothing.
  std::vector<Component*> mStartedLate;
  // Unstarted components found disabled leave mUnstarted; enabled again, they return to it in
  // registration order: at once when that is still ahead in the starts running now, else
  // through this list before the next step's starts.
  std::vector<Component*> mUnstartedReturned;
  bool mStarting = false;          // RunStarts is running
  size_t mStartPos = 0;            // the slot in mUnstarted it is at
  size_t mStartEnd = 0;            // the end of the slots it visits
  size_t mStartingIndex = 0;       // the registration index of the component starting now
  size_t mWaitingStarts = 0;       // components waiting disabled for their start
  bool mComponentRemoved = false;  // mComponents holds nulls to compact
  std::vector<GameObject*> mPendingObjects;
  std::vector<Component*> mPendingComponents;
  std::vector<Routine> mRoutines;
};
