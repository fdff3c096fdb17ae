/*
 * Runs display frames as fixed simulation steps and carries components through waking, starting,
 * updating and removal. Registration puts a component in mComponents, whose order rules starts and
 * updates; it waits in mUnstarted until its Start, then joins the update lists through pending
 * lists merged in that order. Destroy only marks and queues; FlushDestroyed later runs the
 * callbacks, unregisters and frees. Loops over these lists null a slot instead of erasing it, and
 * compaction closes the holes afterwards, since callbacks may create, enable or destroy components
 * while a loop runs.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/audio.h"
#include "platform/audio/sound_bank.h"
#include "platform/backends/web/web.h"
#include "platform/core/engine_locals.h"
#include "platform/engine_types.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/assets.h"
#include "platform/scene/limits.h"
#include "platform/scene/loader.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "platform/ui/ui_input.h"

namespace {
// The comma expression calls Register during static initialisation and then yields nullptr, the
// value the pointer starts with.
Engine* gCurrent = (EngineLocals::Register(gCurrent), nullptr);

/// Collision shapes the live objects of `scene` were loaded with.
int LoadedShapesIn(const Scene& scene) {
  int total = 0;
  // An explicit stack replaces recursion; the visiting order does not matter for a sum.
  std::vector<GameObject*> stack = scene.GetRootGameObjects();
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    total += g->loadedShapes();
    for (int i = 0; i < g->childCount(); ++i) stack.push_back(g->GetChild(i));
  }
  return total;
}
}  // namespace

// The parts are built in order of need: the registry is filled before Assets takes it, the audio
// exists before the sound bank, the scene manager before the UI input.
Engine::Engine(EngineConfig config) : ObjectHost(mLog, mTime), mConfig(std::move(config)) {
  assert(!gCurrent && "one engine at a time in one EngineLocals");
  gCurrent = this;
  Log::SetRunning(&mLog);
  mLog.SetEchoFrom(mConfig.logEcho);
  mShadersDir = mConfig.assetsDir / "shaders";
  mRegistry = std::make_unique<ComponentRegistry>();
  RegisterEngineTypes(*mRegistry);
  if (mConfig.registerTypes) mConfig.registerTypes(*mRegistry);
  mAssets = std::make_unique<Assets>(mConfig.assetsDir, mLog, *mRegistry);
  // An empty data folder must stay an empty path: joined with the file name it would become the
  // relative path "store.json" in the working directory.
  mStore = std::make_unique<Store>(
      mConfig.dataDir.empty() ? std::filesystem::path() : mConfig.dataDir / "store.json", mLog);
  mStore->SetAfterSave(PersistDataFolder);  // in the browser the file is in memory till then
  mAudio = std::make_unique<Audio>(mConfig.assetsDir / "sounds", mLog);
  // While the player is away the sound stops with the game: the output and its clock halt, and
  // go on from where they were (the music in step) when the player is back.
  mApplicationPause.AddListener([this](bool away) {
    if (away)
      mAudio->Suspend();
    else
      mAudio->Resume();
  });
  // The lambda reads mTime at each call, so the services get the engine's current real time, not
  // the time of construction.
  mServices = Services::Local(mConfig.dataDir, mLog,
                              [this] { return static_cast<double>(mTime.realtimeSinceStartup); });
  mServices->SetSfx(std::make_unique<SoundBank>(*mAudio, mConfig.assetsDir, mLog));
  mPhysics = std::make_unique<PhysicsWorld>(host());
  mScenes = std::make_unique<SceneManager>(host());
  mUiInput = std::make_unique<UiInput>(*mScenes);
  mResumed.reserve(64);  // components resuming in one frame, without an allocation in play
  mAssets->SetHost(*this);
  AddPart(*mRegistry);
  AddPart(*mAssets);
  AddPart(*mStore);
  AddPart(*mAudio);
  AddPart(*mServices);
  AddPart(*mPhysics);
  AddPart(*mScenes);
  AddPart(*mUiInput);
  mInputRouter.Add(*mUiInput, UiInput::kOrder);
  // The build list is optional: without build.json, or when it fails to load, the scene manager's
  // list is left as it was.
  std::vector<std::string> build;
  if (std::filesystem::exists(mConfig.assetsDir / "build.json") && mAssets->LoadBuildFile(build))
    mScenes->SetBuildList(std::move(build));
}

// gCurrent and the running log are cleared last, so OnDisable and OnDestroy callbacks can still
// reach the engine through Current().
Engine::~Engine() {
  // Tear down every scene with its callbacks, so behaviours can clear their statics.
  for (Scene* s : mScenes->loadedScenes()) mScenes->UnloadSceneAsync(s);
  for (GameObject* r : mScenes->persistentScene()->GetRootGameObjects()) Destroy(r);
  // Destroy has only queued the persistent roots; this call runs their callbacks and frees them
  // while the scene manager still exists.
  FlushDestroyed();
  mScenes->CollectUnloaded();
  // Reset by hand so that the scenes go while the other members exist; in plain member destruction
  // the component lists, declared after mScenes, would go first.
  mScenes.reset();
  mPhysics.reset();
  mInputRouter.Remove(*mUiInput);
  Log::SetRunning(nullptr);
  gCurrent = nullptr;
}

Engine* Engine::CurrentOrNull() {
  return gCurrent;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine is running: create an Engine first");
  return *gCurrent;
}

int Engine::Frame(double realDt) {
  ++mTime.displayFrameCount;
  mTime.realtimeSinceStartup += static_cast<float>(realDt);
  // Gathers over frames that run no step: at 120 Hz with a 1/60 s step, two frames of 1/120 s
  // reach the one step as 1/60 s.
  mRealSinceStep += realDt;
  const int steps = mStepClock.Frame(realDt);
  for (int i = 0; i < steps; ++i) {
    // The first step of a frame takes all the real time gathered and later ones get 0: a frame of
    // 1/30 s with a 1/60 s step runs two steps, given 1/30 and 0.
    Step(static_cast<float>(mRealSinceStep));
    mRealSinceStep = 0.0;
  }
  // Set after the steps and before the render callback, which gets it through the draw context's
  // time.
  mTime.aheadOfStep = static_cast<float>(mStepClock.interpolation());
  if (mRender) mRender();
  mAudio->EndFrame(realDt);
  return steps;
}

// The order matters to callers: input is routed before the clock advances, starts come before the
// updates so a new component is updated in its first step, and removal follows LateUpdate so that
// objects destroyed during the step stay valid in memory until then.
void Engine::Step(float realSinceLastStep) {
  mInputRouter.Route(mInput);
  mTime.AdvanceStep(realSinceLastStep);
  RunStarts();
  mPhysics->Step(mTime.deltaTime);
  RunUpdates(false);
  RunRoutines();
  mScenes->Advance();
  RunUpdates(true);
  FlushDestroyed();
  mScenes->CollectUnloaded();
  // What the backend reports from here on is the next step's input.
  mInput.BeginFrame();
  // Taken after LateUpdate and the removals, so the recorded placement is the one the step ends
  // with.
  if (mRecordsDrawnMotion) RecordDrawnMotion();
  if (mAfterStep) mAfterStep();
}

// Records are tagged with the step count, not the display frame count. Renderers outside world
// space are left out, and without a main camera only renderers are recorded.
void Engine::RecordDrawnMotion() {
  for (Renderer* r : Renderer::enabledRenderers())
    if (r->space == RenderSpace::World) r->RecordStep(mTime.frameCount);
  if (Camera* camera = Camera::main()) camera->RecordStep(mTime.frameCount);
}

// Both copies must change together: the clock decides how many steps run, mTime.step how much game
// time each adds. With 1/60 in the clock and 1/30 in mTime the game would run at double speed.
void Engine::SetSimulationStep(float seconds) {
  assert(seconds > 0.0f && "a simulation step takes some time");
  mTime.step = seconds;
  mStepClock.SetStep(seconds);
}

// ---- Object creation and destruction --------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(host(), std::move(name));
  GameObject* raw = obj.get();
  if (parent) {
    // A child takes its parent's scene, which need not be the active one.
    raw->mParent = parent;
    raw->mScene = parent->mScene;
    parent->mChildren.push_back(std::move(obj));
  } else {
    Scene* scene = mScenes->GetActiveScene();
    if (!scene) scene = mScenes->persistentScene();
    scene->AdoptRoot(std::move(obj));
  }
  return raw;
}

// Until ActivateBuilt the new tree counts as under construction, so moving it about wakes nothing.
// Activation comes last so that Awake and OnEnable see the final scene, placement and parent.
GameObject* Engine::BuildPlaced(const ObjectSource& source, Scene* scene, GameObject* parent,
                                const std::function<void(Transform&)>& place) {
  std::vector<LoadError> errors;
  SceneLoader loader(host());
  std::unique_ptr<GameObject> built = loader.BuildObject(source, errors);
  if (!built) {
    mLog.Error("LOAD: " + FormatErrors(errors));
    return nullptr;
  }
  GameObject* raw = built.get();
  if (!scene) scene = mScenes->GetActiveScene();
  if (!scene) scene = mScenes->persistentScene();
  // The scene's shapes stay within the limit at run time too: a copy that would pass it is
  // refused, named by its file.
  if (const int adds = loader.shapeCount(); adds > 0) {
    // The scene is walked only when the new object brings shapes. Reaching the limit exactly is
    // allowed; only going past it is refused.
    const int held = LoadedShapesIn(*scene);
    if (held + adds > kMaxShapesPerScene) {
      mLog.Error("LOAD: " + source.file + ": not instantiated: its " + std::to_string(adds) +
                 " collision shapes (with what it instantiates) would take scene \"" +
                 scene->name() + "\" past " + std::to_string(kMaxShapesPerScene) + " (it holds " +
                 std::to_string(held) + "; docs/content.md says how they count)");
      // The object is still owned by `built` and has not been registered or woken, so returning
      // frees it without lifecycle callbacks.
      return nullptr;
    }
  }
  scene->AdoptRoot(std::move(built));
  // Placement uses world values, so it happens while the object is a root; SetParent is then told
  // to keep the world placement.
  place(raw->transform());
  if (parent) raw->SetParent(parent, true);
  ActivateBuilt(*raw);
  return raw;
}

GameObject* Engine::Instantiate(const Prefab& prefab, Vector3 position, float rotationDegrees,
                                GameObject* parent) {
  const ObjectSource source{prefab.document(), &prefab.data(), prefab.file()};
  // With a parent the object is built in the parent's scene; without one, null lets BuildPlaced
  // choose the active scene.
  return BuildPlaced(source, parent ? parent->mScene : nullptr, parent, [&](Transform& t) {
    t.SetPosition(position);
    t.SetRotation(rotationDegrees);
  });
}

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
  if (!original.source()) {
    mLog.Error("Instantiate: \"" + original.name() +
               "\" was not built from a file and cannot be copied");
    return nullptr;
  }
  // The copy is rebuilt from the source description, so changes made to the original since loading
  // are not carried over, apart from its world placement. Without a parent it joins the original's
  // scene, even if another is active.
  return BuildPlaced(*original.source(), original.scene(), parent, [&](Transform& t) {
    t.SetFromWorldMatrix(original.transform().localToWorldMatrix());
  });
}

// The whole subtree is marked at once, so loops skip it from now on, but only the given object is
// queued. The early return keeps an object from being queued twice.
void Engine::Destroy(GameObject* object) {
  if (!object || object->mDestroyed) return;
  CountObjectsChange();
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->mDestroyed = true;
    for (auto& c : g->mChildren) stack.push_back(c.get());
  }
  mPendingObjects.push_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->mDestroyed) return;
  CountObjectsChange();
  component->mDestroyed = true;
  mPendingComponents.push_back(component);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  while (object->parent()) object = object->parent();
  // The whole tree moves, so the scene is read from the root found above. A tree already in the
  // persistent scene stays as it is.
  Scene* from = object->mScene;
  if (!from || from == mScenes->persistentScene()) return;
  mScenes->persistentScene()->AdoptRoot(from->ReleaseRoot(object));
}

std::unique_ptr<GameObject> Engine::ReleaseRoot(GameObject& root) {
  return root.mScene ? root.mScene->ReleaseRoot(&root) : nullptr;
}

void Engine::AdoptRoot(std::unique_ptr<GameObject> root, Scene* scene) {
  // Unlike CreateObject this does not fall back to the persistent scene, so a null `scene`
  // requires an active one.
  if (!scene) scene = mScenes->GetActiveScene();
  assert(scene && "no scene to hold a root object");
  scene->AdoptRoot(std::move(root));
}

// Flags guard the pairing: OnDisable runs only after an unanswered OnEnable, and OnDestroy only
// after Awake. mEnableNotified is cleared before the call, so a refresh from inside OnDisable does
// not repeat it.
void Engine::DestroyComponentCallbacks(Component& c) {
  StopRoutines(c);
  if (c.mEnableNotified) {
    c.mEnableNotified = false;
    c.OnDisable();
  }
  if (c.mAwoken) c.OnDestroy();
}

void Engine::DestroySubtreeCallbacks(GameObject& object) {
  for (size_t i = 0; i < object.mComponents.size(); ++i) {
    Component& c = *object.mComponents[i];
    // Marked before its callbacks, so a refresh they cause returns early and cannot wake or enable
    // it again.
    c.mDestroyed = true;
    DestroyComponentCallbacks(c);
  }
  for (size_t i = 0; i < object.mChildren.size(); ++i)
    DestroySubtreeCallbacks(*object.mChildren[i]);
}

// Clears the engine's lists of raw pointers to the component, so it must run before the component
// is freed.
void Engine::Unregister(Component& c) {
  CountObjectsChange();
  mUpdaters.Remove(c, &Component::mUpdateSlot);
  std::erase(mResumed, &c);
  std::erase(mStartedLate, &c);
  std::erase(mUnstartedReturned, &c);
  if (c.mStartWaits) {
    c.mStartWaits = false;
    --mWaitingStarts;
  }
  mLateUpdaters.Remove(c, &Component::mLateUpdateSlot);
  mUnstarted.Remove(c, &Component::mStartSlot);
  // The identity test keeps a component that is not registered from clearing another's entry. The
  // slot is nulled, not erased, so the other indexes stay valid until compaction.
  if (c.mEngineIndex < mComponents.size() && mComponents[c.mEngineIndex] == &c) {
    mComponents[c.mEngineIndex] = nullptr;
    mComponentRemoved = true;
  }
}

void Engine::FlushDestroyed() {
  // Callbacks may destroy more; repeat until nothing is pending.
  while (!mPendingObjects.empty() || !mPendingComponents.empty()) {
    // The queue is moved out first, so what a callback destroys lands in the emptied member and is
    // handled by the next pass.
    auto comps = std::move(mPendingComponents);
    mPendingComponents.clear();
    for (Component* c : comps) {
      GameObject* owner = c->mGameObject;
      if (owner->mDestroyed) continue;  // goes with its object below
      DestroyComponentCallbacks(*c);
      Unregister(*c);
      // This frees the component, so it comes after its callbacks and Unregister.
      std::erase_if(owner->mComponents, [c](const auto& p) { return p.get() == c; });
    }

    auto objects = std::move(mPendingObjects);
    mPendingObjects.clear();
    // Only the topmost destroyed objects are detached; their subtrees go with them.
    std::vector<GameObject*> tops;
    // If A and its child B were both destroyed, B is left out because its parent is marked.
    // Keeping both would leave a dangling pointer to B once A is freed.
    for (GameObject* o : objects)
      if (!o->mParent || !o->mParent->mDestroyed) tops.push_back(o);
    // All callbacks run before any of these trees is freed, so a callback may still look at
    // another dying object.
    for (GameObject* o : tops) DestroySubtreeCallbacks(*o);
    for (GameObject* o : tops) {
      std::vector<GameObject*> stack{o};
      while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Done in a separate walk after the callbacks, so components they added to the subtree are
        // unregistered too.
        for (auto& c : g->mComponents) Unregister(*c);
        for (auto& ch : g->mChildren) stack.push_back(ch.get());
      }
      if (o->mParent) {
        std::erase_if(o->mParent->mChildren, [o](const auto& p) { return p.get() == o; });
      } else if (o->mScene) {
        o->mScene->ReleaseRoot(o);  // the returned owner frees the subtree here
      }
    }
  }
  // Compact the lists and renumber, when something left them.
  mUpdaters.Compact(&Component::mUpdateSlot);
  mLateUpdaters.Compact(&Component::mLateUpdateSlot);
  mUnstarted.Compact(&Component::mStartSlot);
  if (!mComponentRemoved) return;
  mComponentRemoved = false;
  // Closing the gaps keeps relative order: with indexes 0, 1, 2 and 1 removed, 2 becomes 1. Lists
  // sorted by mEngineIndex therefore remain sorted.
  size_t n = 0;
  for (Component* c : mComponents) {
    if (!c) continue;
    c->mEngineIndex = n;
    mComponents[n++] = c;
  }
  mComponents.resize(n);
}

// ---- Lifecycle ------------------------------------------------------------------------------

void Engine::OnComponentAttached(Component& c) {
  for (const GameObject* g = c.mGameObject; g; g = g->mParent)
    if (g->mConstructing) return;  // the loader activates the whole subtree when it is built
  // Registered before it is refreshed, so components that its own Awake adds come after it in
  // update order.
  Register(c);
  RefreshComponent(c);
}

// The new index is the highest so far, so appending to a list keeps it in registration order.
void Engine::Register(Component& c) {
  CountObjectsChange();
  c.mEngineIndex = mComponents.size();
  mComponents.push_back(&c);
  // The update lists take it when it starts (RunStarts).
  if (!c.mStarted) {
    mUnstarted.Add(c, &Component::mStartSlot);
  } else {
    mUpdaters.Add(c, &Component::mUpdateSlot);
    mLateUpdaters.Add(c, &Component::mLateUpdateSlot);
  }
}

// Packs in place, as the write position never passes the read position: {A, null, C} becomes {A,
// C} and C's slot changes from 2 to 1.
void Engine::ComponentList::Compact(size_t Component::*slot) {
  if (!holes) return;
  holes = false;
  size_t n = 0;
  for (Component* c : items) {
    if (!c) continue;
    c->*slot = n;
    items[n++] = c;
  }
  items.resize(n);
}

// An object's components register before those of its children, which fixes their start and update
// order.
void Engine::RegisterSubtree(GameObject& object) {
  object.mConstructing = false;
  for (auto& c : object.mComponents) Register(*c);
  for (auto& ch : object.mChildren) RegisterSubtree(*ch);
}

// The whole tree is registered before the first Awake, so components created by callbacks follow
// all the built ones. Registration also clears mConstructing, without which the refresh would
// return at once.
void Engine::ActivateBuilt(GameObject& root) {
  RegisterSubtree(root);
  RefreshSubtree(root);
}

// Brings a component in line with its object's state and its own enabled flag. Each flag is set
// before its callback, so a nested refresh does not send the same callback twice.
void Engine::RefreshComponent(Component& c) {
  CountObjectsChange();
  if (c.mDestroyed) return;
  GameObject& go = *c.mGameObject;
  const bool active = go.activeInHierarchy() && !go.mDestroyed;
  // Awake needs only an active object: a disabled component is woken too, but gets no OnEnable.
  if (active && !c.mAwoken) {
    c.mAwoken = true;
    c.Awake();
  }
  // Deactivating the object ends its delayed routines; disabling just the component leaves them
  // running.
  if (!active) StopRoutines(c);
  // mEnabled and mDestroyed are read after Awake, which may have changed them.
  const bool want = active && c.mEnabled && c.mAwoken && !c.mDestroyed;
  if (want && !c.mEnableNotified) {
    c.mEnableNotified = true;
    if (c.mStartWaits && !c.mStarted) ReturnUnstarted(c);
    c.OnEnable();
  } else if (!want && c.mEnableNotified) {
    c.mEnableNotified = false;
    c.OnDisable();
  }
}

void Engine::RefreshSubtree(GameObject& object) {
  CountObjectsChange();
  for (const GameObject* g = &object; g; g = g->mParent)
    if (g->mConstructing) return;
  // Indexes, not iterators: callbacks may add components or children.
  for (size_t i = 0; i < object.mComponents.size(); ++i) RefreshComponent(*object.mComponents[i]);
  for (size_t i = 0; i < object.mChildren.size(); ++i) RefreshSubtree(*object.mChildren[i]);
}

void Engine::RunStarts() {
  MergeInto(mUnstarted, mUnstartedReturned, &Component::mStartSlot, mComponents);
  // In registration order; those registered during the loop start next frame.
  mStarting = true;
  // The bound is fixed here, and only ReturnUnstarted moves it while the loop runs.
  mStartEnd = mUnstarted.items.size();
  for (mStartPos = 0; mStartPos < mStartEnd; ++mStartPos) {
    Component* c = mUnstarted.items[mStartPos];
    if (!c || c->mDestroyed || c->mGameObject->mDestroyed) continue;
    mUnstarted.items[mStartPos] = nullptr;
    mUnstarted.holes = true;
    // A disabled component leaves the list instead of being checked every step; RefreshComponent
    // brings it back through ReturnUnstarted.
    if (!c->mEnableNotified) {
      c->mStartWaits = true;  // until it is enabled
      ++mWaitingStarts;
      continue;
    }
    c->mStarted = true;
    // ReturnUnstarted compares against this to tell whether a component enabled by this Start
    // still has its turn ahead.
    mStartingIndex = c->mEngineIndex;
    c->Start();
    // Both update lists are joined through a merge, because a component that waited disabled may
    // start after ones registered later. One that destroyed itself in Start is dropped by that
    // merge.
    mResumed.push_back(c);
    mStartedLate.push_back(c);
  }
  mStarting = false;
  // Room for every waiting component to return, so that enabling one in a steady frame (a
  // wall's reveal) allocates nothing.
  if (mUnstartedReturned.capacity() < mWaitingStarts) mUnstartedReturned.reserve(mWaitingStarts);
}

void Engine::ReturnUnstarted(Component& c) {
  c.mStartWaits = false;
  --mWaitingStarts;
  // If component 5 is starting and enables 3, the turn of 3 has passed and it waits for the next
  // step; enabling 8 continues below.
  if (!mStarting || c.mEngineIndex < mStartingIndex) {
    mUnstartedReturned.push_back(&c);
    return;
  }
  // Enabled by a Start running now, and registered after it: it starts in this loop, at its
  // place among those still ahead (none of them has been visited or removed yet).
  std::vector<Component*>& items = mUnstarted.items;
  const auto end = items.begin() + static_cast<std::ptrdiff_t>(mStartEnd);
  // Say slot 2 is starting, slots 3 and 4 hold components 7 and 9, and mStartEnd is 5. Component 8
  // goes into slot 4, 9 moves to slot 5 and mStartEnd becomes 6.
  const auto at = std::upper_bound(
      items.begin() + static_cast<std::ptrdiff_t>(mStartPos) + 1, end, &c,
      [](const Component* a, const Component* b) { return a->mEngineIndex < b->mEngineIndex; });
  const auto from = static_cast<size_t>(at - items.begin());
  items.insert(at, &c);
  ++mStartEnd;
  // Everything from the insertion on has shifted by one, and Remove finds a component only through
  // a correct slot.
  for (size_t i = from; i < items.size(); ++i)
    if (items[i]) items[i]->mStartSlot = i;
}

void Engine::ResumeUpdates(Component& c) {
  // Clearing the flag is enough when this is called from the component's own Update: it is still
  // listed, and RunUpdates then keeps it.
  c.mBaseUpdate = false;
  if (c.mDestroyed) return;
  const bool listed =
      c.mUpdateSlot < mUpdaters.items.size() && mUpdaters.items[c.mUpdateSlot] == &c;
  if (listed || std::find(mResumed.begin(), mResumed.end(), &c) != mResumed.end()) return;
  mResumed.push_back(&c);
}

void Engine::MergeResumed() {
  MergeInto(mUpdaters, mResumed, &Component::mUpdateSlot, mComponents);
}

void Engine::MergeInto(ComponentList& list, std::vector<Component*>& pending,
                       size_t Component::*slot, const std::vector<Component*>& registered) {
  if (pending.empty()) return;
  // Registration order is the order of the components' indexes in mComponents (compaction
  // renumbers them in order).
  const auto byRegistration = [](const Component* a, const Component* b) {
    return a->mEngineIndex < b->mEngineIndex;
  };
  // Holes must go first: the comparisons below dereference every entry, and the listed test relies
  // on current slots.
  list.Compact(slot);
  // Only registered components not listed already (one resumed before its registration, or
  // twice, is listed once).
  std::erase_if(pending, [&](const Component* c) {
    const bool isRegistered =
        c->mEngineIndex < registered.size() && registered[c->mEngineIndex] == c;
    const bool listed = c->*slot < list.items.size() && list.items[c->*slot] == c;
    return !isRegistered || listed || c->mDestroyed;
  });
  std::sort(pending.begin(), pending.end(), byRegistration);
  // Sorting has put duplicates side by side, which is what unique needs.
  pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
  // Each goes in at its place (std::inplace_merge would allocate a buffer every time); those
  // after every listed one, the usual case, are appended.
  std::vector<Component*>& items = list.items;
  // With 1, 4, 9 listed, a pending 12 is simply appended at slot 3. A pending 6 goes between 4 and
  // 9, which makes later slots stale, so all are renumbered once at the end.
  bool inOrder = true;
  for (Component* c : pending) {
    if (inOrder && (items.empty() || byRegistration(items.back(), c))) {
      c->*slot = items.size();
      items.push_back(c);
      continue;
    }
    inOrder = false;
    items.insert(std::upper_bound(items.begin(), items.end(), c, byRegistration), c);
  }
  if (!inOrder)
    for (size_t i = 0; i < items.size(); ++i) items[i]->*slot = i;
  pending.clear();
}

void Engine::RunUpdates(bool late) {
  // In registration order, as the list of all components; those registered during the loop
  // wait for the next frame. A component found keeping the base version (or pausing its
  // updates) leaves the list.
  if (late)
    MergeInto(mLateUpdaters, mStartedLate, &Component::mLateUpdateSlot, mComponents);
  else
    MergeResumed();
  ComponentList& list = late ? mLateUpdaters : mUpdaters;
  const size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    // Disabled components are skipped but stay listed, so enabling one again needs no merge.
    if (!c || !c->mStarted || !c->mEnableNotified || c->mDestroyed || c->mGameObject->mDestroyed)
      continue;
    if (late)
      c->LateUpdate();
    else
      c->Update();
    // Read after the call, so a component that paused its updates during it leaves now. Nulling
    // the slot leaves the positions of the others unchanged.
    if (late ? c->mBaseLateUpdate : c->mBaseUpdate) {
      list.items[i] = nullptr;
      list.holes = true;
    }
  }
}

void Engine::DeliverTriggerEnter(Collider2D& a, Collider2D& b) {
  auto deliver = [](Collider2D& self, Collider2D& other) {
    GameObject* go = self.gameObject();
    // Checked separately for each side: if the first object's handlers destroy the second object,
    // the second is not told of the contact.
    if (!go || go->destroyed()) return;
    for (size_t i = 0; i < go->mComponents.size(); ++i) {
      Component* c = go->mComponents[i].get();
      if (c->mEnableNotified && !c->mDestroyed) c->OnTriggerEnter2D(other);
    }
  };
  deliver(a, b);
  deliver(b, a);
}

// ---- Delayed routines -----------------------------------------------------------------------

void Engine::StartRoutine(Component& owner, Wait wait, std::function<void()> fn) {
  Routine r{&owner, 0.0f, 0, std::move(fn)};
  // Both conditions must hold. At step 10, time 2.0, with 1/60 s steps, a wait of 0.04 s gives
  // resumeTime 2.04: steps 11 and 12 end too early, and step 13, at 2.05, runs it.
  if (wait.kind == Wait::Kind::Seconds) {
    r.resumeTime = mTime.time + wait.seconds;
    r.resumeFrame = mTime.frameCount + 1;  // never in the frame that started it
  } else {
    r.resumeTime = mTime.time;
    r.resumeFrame = mTime.frameCount + 1;
  }
  mRoutines.push_back(std::move(r));
}

// Only marks them, because a routine being run may cause this call and erasing would shift the
// entries under RunRoutines.
void Engine::StopRoutines(const Component& owner) {
  for (Routine& r : mRoutines)
    if (r.owner == &owner) r.done = true;
}

void Engine::RunRoutines() {
  // Routines started by the ones running here lie beyond this count and wait for a later step.
  const size_t n = mRoutines.size();
  for (size_t i = 0; i < n; ++i) {
    if (mRoutines[i].done) continue;
    if (mTime.frameCount < mRoutines[i].resumeFrame || mTime.time < mRoutines[i].resumeTime)
      continue;
    Component* owner = mRoutines[i].owner;
    // Marked before the call, so it runs once and the sweep after the loop removes it.
    mRoutines[i].done = true;
    if (owner->mDestroyed) continue;
    std::function<void()> fn = std::move(mRoutines[i].fn);  // the call may grow mRoutines
    fn();
  }
  std::erase_if(mRoutines, [](const Routine& r) { return r.done; });
}
