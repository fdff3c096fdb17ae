// Scene objects: GameObject with its Transform, children and components, and the Component
// base class whose lifecycle callbacks every behaviour of the game overrides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object_host.h"

struct UiParts;
class Collider2D;
class Transform;
class Engine;
class GameObject;
class Scene;
struct ObjectSource;

/// Base of everything the engine creates by type name: components and resource assets.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  /// Resource assets only: runs once, when the asset has been read from its file and cached
  /// (the first Resources::Load of its name), with every authored field set.
  virtual void OnLoaded() {}
};

/// What a delayed routine waits for before it runs.
struct Wait {
  enum class Kind { Seconds, Frame };
  Kind kind = Kind::Frame;
  float seconds = 0.0f;
  /// Game-time seconds from now; the routine runs in the first frame whose time reaches it.
  static Wait Seconds(float s) { return {Kind::Seconds, s}; }
  /// The next frame's routine step.
  static Wait Frame() { return {Kind::Frame, 0.0f}; }
};

/// A component attached to a GameObject. The lifecycle, driven by the engine:
///  - Awake: once, when the object is first active in the hierarchy (at creation for active
///    objects; a scene's objects all exist and their references are resolved by then).
///  - OnEnable / OnDisable: each time the component becomes enabled and active in the hierarchy,
///    and back. OnEnable follows Awake directly.
///  - Start: once, before the component's first Update (in the frame's start step; an object
///    created during a frame starts in the next frame).
///  - Update, then LateUpdate after every Update of the frame, while enabled and active.
///  - OnTriggerEnter2D: once per new trigger contact, after the physics step.
///  - OnDestroy: at the end of the frame in which the object or component was destroyed (after
///    OnDisable), only if Awake ran.
/// Components marked destroyed are skipped by every later step of the frame.
class Component : public Object {
 public:
  GameObject* gameObject() const { return mGameObject; }
  class Transform& transform() const;

  bool enabled() const { return mEnabled; }
  /// Enables or disables the component; OnEnable/OnDisable run at once when the object is active.
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return mDestroyed; }

  template <class T>
  T* GetComponent() const;

  /// Runs `fn` when `wait` has passed, unless this object is destroyed or deactivated first.
  void StartRoutine(Wait wait, std::function<void()> fn);
  /// Ends every pending routine started by this component.
  void StopAllRoutines();

  /// Expires when this component is freed; ComponentRef uses it to tell whether a component it
  /// points at still exists.
  std::weak_ptr<const void> lifetime() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The base versions of Update and LateUpdate do nothing, and note that they do: the engine
  // stops calling them on a component that keeps them.
  virtual void Update() { mBaseUpdate = true; }
  virtual void LateUpdate() { mBaseLateUpdate = true; }
  /// Called from Update: the component needs no more Update calls for now, and the engine stops
  /// polling it after this one (it then costs nothing per frame) until ResumeUpdates.
  void PauseUpdates() { mBaseUpdate = true; }
  /// Update is called again, from the next frame's updates on, in the component's place in the
  /// registration order. Does nothing while it is still being called.
  void ResumeUpdates();
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;

  GameObject* mGameObject = nullptr;  // non-owning: the object owns its components
  bool mEnabled = true;
  bool mAwoken = false;
  bool mStarted = false;
  bool mEnableNotified = false;  // OnEnable ran and OnDisable is still owed
  bool mDestroyed = false;
  bool mBaseUpdate = false;      // Update is the base version: nothing to call
  bool mBaseLateUpdate = false;  // LateUpdate is the base version: nothing to call
  size_t mEngineIndex = 0;       // slot in the engine's list of components
  // Slots in the engine's lists of components to call Update and LateUpdate on.
  size_t mUpdateSlot = 0;
  size_t mLateUpdateSlot = 0;
  size_t mStartSlot = 0;     // in the engine's list of components waiting for Start
  bool mStartWaits = false;  // out of that list, disabled, until it is enabled
  mutable std::shared_ptr<const void> mLifetime;  // made on the first lifetime() call
};

/// A non-owning reference to a component that knows when the component is gone: get() returns
/// nullptr once the component has been freed (at the end of the frame that destroyed it).
template <class T>
class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(T* component)  // NOLINT(google-explicit-constructor): a pointer with a lifetime
      : mPtr(component),
        mLifetime(component ? component->lifetime() : std::weak_ptr<const void>()) {}

  T* get() const { return mLifetime.expired() ? nullptr : mPtr; }

 private:
  T* mPtr = nullptr;
  std::weak_ptr<const void> mLifetime;
};

/// Told when the world placement of a transform changes: its own local values, a parent's, or
/// its parent. Runs inside the setter that made the change; it must not change transforms.
/// A listener listens to one transform at a time (the transform links its listeners through
/// them, so adding one allocates nothing).
class TransformListener {
 public:
  virtual void OnWorldPlacementChanged(Transform& transform) = 0;

 protected:
  virtual ~TransformListener() = default;

 private:
  friend class Transform;
  TransformListener* mNextListener = nullptr;  // the transform's next listener
};

/// Position, rotation about z (degrees) and scale of an object relative to its parent.
///
/// The local matrix, the world matrix, its inverse and the world rotation are computed when
/// first asked for and kept until a local value of this transform or of a parent changes (a
/// setter given the value already held, bit for bit, changes nothing), so reading them is cheap
/// while nothing moves. The world matrix is the product of the local matrices in the same order
/// whether it was kept or not.
class Transform {
 public:
  explicit Transform(GameObject& owner) : mOwner(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return &mOwner; }
  Transform* parent() const;

  Vector3 localPosition() const { return mLocalPosition; }
  void SetLocalPosition(Vector3 p) {
    if (!SameBits(p, mLocalPosition)) {
      mLocalPosition = p;
      LocalChanged();
    }
  }
  /// Degrees counter-clockwise about z.
  float localRotation() const { return mLocalRotation; }
  void SetLocalRotation(float degrees) {
    if (!SameBits(degrees, mLocalRotation)) {
      mLocalRotation = degrees;
      LocalChanged();
    }
  }
  Vector3 localScale() const { return mLocalScale; }
  void SetLocalScale(Vector3 s) {
    if (!SameBits(s, mLocalScale)) {
      mLocalScale = s;
      LocalChanged();
    }
  }

  Vector3 position() const { return worldMatrix().GetTranslation(); }
  void SetPosition(Vector3 world);
  /// World rotation about z in degrees (mirroring parents reflect it).
  float rotation() const;
  void SetRotation(float worldDegrees);

  Matrix4x4 localMatrix() const { return LocalMatrixRef(); }
  Matrix4x4 localToWorldMatrix() const { return worldMatrix(); }
  Matrix4x4 worldToLocalMatrix() const;
  /// The world matrix, kept: valid until the next change of a local value here or above.
  const Matrix4x4& worldMatrix() const;

  Vector3 TransformPoint(Vector3 p) const { return worldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vector3 TransformVector(Vector3 v) const { return worldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

  /// Sets the local values so that the world matrix equals `world` (rotation about z, scale
  /// with x negated when the matrix mirrors).
  void SetFromWorldMatrix(const Matrix4x4& world);

  /// Counts the changes of the world placement: while it is unchanged, so is the world matrix.
  uint32_t worldVersion() const { return mWorldVersion; }
  /// Adds a listener told of world placement changes (non-owning; remove it before it goes).
  /// A listener already listening here is not added twice.
  void AddListener(TransformListener* listener);
  void RemoveListener(TransformListener* listener);
  /// The object's parent changed (GameObject and the loader call this): the world placement of
  /// the subtree may have changed.
  void ParentChanged() { WorldChanged(); }

 private:
  static bool SameBits(float a, float b);
  static bool SameBits(Vector3 a, Vector3 b);
  const Matrix4x4& LocalMatrixRef() const;
  /// A local value changed: the kept matrices of this transform and of its subtree go.
  void LocalChanged();
  /// The world placement changed: the kept world values of this transform and of its subtree
  /// go, their versions count up and their listeners hear of it.
  void WorldChanged();

  // Which kept values are valid.
  static constexpr uint8_t kLocalKept = 1;
  static constexpr uint8_t kWorldKept = 2;
  static constexpr uint8_t kInverseKept = 4;
  static constexpr uint8_t kRotationKept = 8;

  GameObject& mOwner;
  Vector3 mLocalPosition{};
  float mLocalRotation = 0.0f;
  Vector3 mLocalScale{1.0f, 1.0f, 1.0f};
  mutable uint8_t mKept = 0;
  mutable Matrix4x4 mLocal;
  mutable Matrix4x4 mWorld;
  mutable Matrix4x4 mWorldInverse;
  mutable float mWorldRotation = 0.0f;
  uint32_t mWorldVersion = 0;
  TransformListener* mListeners = nullptr;  // non-owning, linked through the listeners
  // This transform and its whole subtree have had their world values dropped, versions counted
  // and listeners told since any of them last worked out a world matrix: a further change above
  // need not walk the subtree again.
  mutable bool mSubtreeTold = false;
};

/// A scene object. Root objects are owned by their scene, children by their parent, and
/// components by their object; everything is created and destroyed through the engine.
class GameObject {
 public:
  GameObject(ObjectHost& host, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Engine& engine() const { return mHost.engine(); }
  /// The engine as the engine's own folders below its front reach it.
  ObjectHost& host() const { return mHost; }
  const std::string& name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }
  int layer() const { return mLayer; }
  void SetLayer(int layer) {
    if (layer == mLayer) return;
    mLayer = layer;
    mHost.LayerChanged();
  }
  Scene* scene() const { return mScene; }

  Transform& transform() { return mTransform; }
  const Transform& transform() const { return mTransform; }

  bool activeSelf() const { return mActiveSelf; }
  bool activeInHierarchy() const;
  /// Activates or deactivates; lifecycle callbacks of the affected subtree run at once.
  void SetActive(bool value);
  bool destroyed() const { return mDestroyed; }

  GameObject* parent() const { return mParent; }
  int childCount() const { return static_cast<int>(mChildren.size()); }
  GameObject* GetChild(int index) const { return mChildren[static_cast<size_t>(index)].get(); }
  /// Moves this object under `parent` (nullptr: a root of its scene), appended last. With
  /// `worldPositionStays` the world placement is kept, otherwise the local values are.
  void SetParent(GameObject* parent, bool worldPositionStays = true);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// Attaches a component made elsewhere (the loader); lifecycle as for AddComponent.
  Component* AttachComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroyed) return t;
    return nullptr;
  }
  /// This object first, then its descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : mChildren)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroyed) out.push_back(t);
    for (const auto& child : mChildren) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->mParent)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

  /// Depth-first search of the subtree for an object by name (this object included).
  GameObject* FindInChildren(const std::string& name);
  /// The description this object was built from, if it came from a file.
  const std::shared_ptr<const ObjectSource>& source() const { return mSource; }
  /// Collision shapes the loader counted for this object's own components (its children and
  /// what it instantiates not included).
  int loadedShapes() const { return mLoadedShapes; }
  /// Where the UI toolkit keeps this object's parts (its rectangle, graphic, group, canvas), so
  /// that finding them costs no lookup; none when it has none. Not owned.
  UiParts* uiParts() const { return mUiParts; }
  void SetUiParts(UiParts* parts) const { mUiParts = parts; }

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneLoader;

  void SetSceneOfSubtree(Scene* scene);

  ObjectHost& mHost;
  std::string mName;
  int mLayer = 0;
  bool mActiveSelf = true;
  bool mDestroyed = false;
  bool mConstructing = false;  // built by the loader, lifecycle not started yet
  int mLoadedShapes = 0;
  Scene* mScene = nullptr;
  GameObject* mParent = nullptr;
  Transform mTransform{*this};
  std::vector<std::unique_ptr<GameObject>> mChildren;
  std::vector<std::unique_ptr<Component>> mComponents;
  std::shared_ptr<const ObjectSource> mSource;
  mutable UiParts* mUiParts = nullptr;
};

template <class T>
T* Component::GetComponent() const {
  return mGameObject ? mGameObject->GetComponent<T>() : nullptr;
}
