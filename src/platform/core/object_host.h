// The engine as the objects it owns see it: the lifecycle calls that GameObject, Component, the
// loader and the physics step make, the engine's log and clock, and its parts by type. The
// engine implements it privately, so the folders below the engine's front reach it without
// including the front, and the front's public face keeps none of this plumbing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Collider2D;
class Component;
class Engine;
class GameObject;
class Log;
class Scene;
struct TimeState;
struct Wait;

class ObjectHost {
 public:
  ObjectHost(const ObjectHost&) = delete;
  ObjectHost& operator=(const ObjectHost&) = delete;

  /// The engine behind this host, for the game above the engine's front.
  virtual Engine& engine() = 0;
  Log& log() const { return mLog; }
  const TimeState& time() const { return mTime; }

  /// The engine's part of type T (its physics world, audio, assets, component registry, ...),
  /// registered by the engine before any object exists. Asserts when there is none.
  template <class T>
  T& Part() const {
    for (const auto& [key, part] : mParts)
      if (key == KeyOf<T>()) return *static_cast<T*>(part);
    return *static_cast<T*>(MissingPart());
  }

  /// Counts the changes of which components exist and are awake, active and enabled, and of
  /// objects' parents and layers: while it is unchanged, so is every answer of GetComponent,
  /// isActiveAndEnabled and layer.
  uint64_t objectsVersion() const { return mObjectsVersion; }
  /// An object's layer changed (GameObject::SetLayer).
  void LayerChanged() { ++mObjectsVersion; }

  // The lifecycle, as described in object.h.
  /// A component was attached outside the loader: it is registered and woken at once.
  virtual void OnComponentAttached(Component& component) = 0;
  /// An object's active state or parent changed: callbacks of its subtree run now.
  virtual void RefreshSubtree(GameObject& object) = 0;
  /// A component's enabled state changed: its callbacks run now.
  virtual void RefreshComponent(Component& component) = 0;
  /// Component::ResumeUpdates: Update is called again from the next frame's updates on.
  virtual void ResumeUpdates(Component& component) = 0;
  /// Registers a subtree built by the loader and runs its Awake/OnEnable.
  virtual void ActivateBuilt(GameObject& root) = 0;
  virtual void StartRoutine(Component& owner, Wait wait, std::function<void()> fn) = 0;
  virtual void StopRoutines(const Component& owner) = 0;
  /// Delivers a trigger contact to the behaviours of both objects (the physics step calls it).
  virtual void DeliverTriggerEnter(Collider2D& a, Collider2D& b) = 0;
  /// Marks the object and its subtree for removal at the end of the frame.
  virtual void Destroy(GameObject* object) = 0;
  /// Moves the object's root object into the scene that survives scene changes.
  virtual void DontDestroyOnLoad(GameObject* object) = 0;
  /// Takes a root object out of its scene, handing over its ownership.
  virtual std::unique_ptr<GameObject> ReleaseRoot(GameObject& root) = 0;
  /// Makes `root` a root of `scene`, or of the active scene when `scene` is null.
  virtual void AdoptRoot(std::unique_ptr<GameObject> root, Scene* scene) = 0;

 protected:
  ObjectHost(Log& log, const TimeState& time) : mLog(log), mTime(time) {}
  virtual ~ObjectHost() = default;

  /// Makes `part` reachable through Part<T>() (not owned; it must outlive the objects).
  template <class T>
  void AddPart(T& part) {
    mParts.emplace_back(KeyOf<T>(), &part);
  }
  void CountObjectsChange() { ++mObjectsVersion; }

 private:
  // One address per type, the same in every translation unit (an inline function's static).
  template <class T>
  static const void* KeyOf() {
    static const char key = 0;
    return &key;
  }
  [[noreturn]] static void* MissingPart();

  Log& mLog;
  const TimeState& mTime;
  std::vector<std::pair<const void*, void*>> mParts;
  uint64_t mObjectsVersion = 0;
};
