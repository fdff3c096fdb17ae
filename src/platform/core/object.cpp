/*
 * Moves scene objects between owners, caches their world placement, and hands lifecycle work to
 * the ObjectHost. World values are computed lazily: a read multiplies local matrices up the parent
 * chain and keeps the result, while a local or parent change drops the kept values down the
 * subtree and tells listeners. Attaching, enabling, activating and reparenting update the object's
 * own state first and call the host last, because the host may run callbacks at once and these
 * must see the finished state.
 */
#include "platform/core/object.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- Component ------------------------------------------------------------------------------

Transform& Component::transform() const {
  assert(mGameObject && "component used before it was attached to an object");
  return mGameObject->transform();
}

void Component::SetEnabled(bool value) {
  // Before attachment only the flag is stored, since there is no host to refresh.
  if (mEnabled == value) return;
  mEnabled = value;
  if (mGameObject) mGameObject->host().RefreshComponent(*this);
}

void Component::ResumeUpdates() {
  if (mGameObject) mGameObject->host().ResumeUpdates(*this);
}

bool Component::isActiveAndEnabled() const {
  return mEnabled && mGameObject && mGameObject->activeInHierarchy() && !mDestroyed;
}

void Component::StartRoutine(Wait wait, std::function<void()> fn) {
  assert(mGameObject && "StartRoutine on a component that is not attached");
  mGameObject->host().StartRoutine(*this, wait, std::move(fn));
}

std::weak_ptr<const void> Component::lifetime() const {
  // The component holds the sole strong reference, so weak references expire exactly when the
  // component is freed. The value 0 is never read.
  if (!mLifetime) mLifetime = std::make_shared<const int>(0);
  return mLifetime;
}

void Component::StopAllRoutines() {
  if (mGameObject) mGameObject->host().StopRoutines(*this);
}

// ---- Transform ------------------------------------------------------------------------------

Transform* Transform::parent() const {
  GameObject* p = mOwner.parent();
  return p ? &p->transform() : nullptr;
}

bool Transform::SameBits(float a, float b) {
  // Bits are compared instead of values: 0.0 and -0.0 count as a change, while a NaN with
  // identical bits does not.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Transform::SameBits(Vector3 a, Vector3 b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

void Transform::AddListener(TransformListener* listener) {
  if (!listener) return;
  for (TransformListener* l = mListeners; l; l = l->mNextListener)
    if (l == listener) return;
  // New listeners go to the front, so the latest added is told first. Linking one already in the
  // list would close it into a loop, hence the search above.
  listener->mNextListener = mListeners;
  mListeners = listener;
}

void Transform::RemoveListener(TransformListener* listener) {
  for (TransformListener** l = &mListeners; *l; l = &(*l)->mNextListener)
    if (*l == listener) {
      *l = listener->mNextListener;
      listener->mNextListener = nullptr;
      return;
    }
}

void Transform::LocalChanged() {
  // The local matrix must be dropped even when WorldChanged returns early, because that shortcut
  // covers world values only.
  mKept = 0;
  WorldChanged();
}

// Two local changes with no world matrix computed in between raise the version once and tell
// listeners once.
void Transform::WorldChanged() {
  // A subtree told since anything in it last worked out its world matrix has nothing to learn.
  if (mSubtreeTold) return;
  mKept &= kLocalKept;
  ++mWorldVersion;
  for (TransformListener* l = mListeners; l; l = l->mNextListener)
    l->OnWorldPlacementChanged(*this);
  for (int i = 0; i < mOwner.childCount(); ++i) mOwner.GetChild(i)->transform().WorldChanged();
  mSubtreeTold = true;
}

const Matrix4x4& Transform::LocalMatrixRef() const {
  if (!(mKept & kLocalKept)) {
    mLocal = Matrix4x4::TRS(mLocalPosition, mLocalRotation, mLocalScale);
    mKept |= kLocalKept;
  }
  return mLocal;
}

const Matrix4x4& Transform::worldMatrix() const {
  if (!(mKept & kWorldKept)) {
    // Left-multiplied by each parent in turn, so that the rounding is the same as ever.
    Matrix4x4 m = LocalMatrixRef();
    mSubtreeTold = false;
    for (const GameObject* p = mOwner.parent(); p; p = p->parent()) {
      m = p->transform().LocalMatrixRef() * m;
      // Each ancestor's flag is cleared too, otherwise its next change would stop at
      // WorldChanged's early return and leave this matrix stale.
      p->transform().mSubtreeTold = false;
    }
    mWorld = m;
    mKept |= kWorldKept;
  }
  return mWorld;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  if (!(mKept & kInverseKept)) {
    mWorldInverse = worldMatrix().Inverse();
    mKept |= kInverseKept;
  }
  return mWorldInverse;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->worldToLocalMatrix().MultiplyPoint(world) : world);
}

float Transform::rotation() const {
  if (!(mKept & kRotationKept)) {
    const Matrix4x4& m = worldMatrix();
    // With a mirroring matrix the x axis is reversed; measure the angle of the unmirrored axis.
    const float det = m.At(0, 0) * m.At(1, 1) - m.At(0, 1) * m.At(1, 0);
    const float sign = det < 0.0f ? -1.0f : 1.0f;
    mWorldRotation = std::atan2(sign * m.At(1, 0), sign * m.At(0, 0)) * kRad2Deg;
    mKept |= kRotationKept;
  }
  return mWorldRotation;
}

void Transform::SetRotation(float worldDegrees) {
  const Transform* p = parent();
  SetLocalRotation(p ? worldDegrees - p->rotation() : worldDegrees);
}

// The sign of the determinant puts any mirroring into x. Example: columns (0, -2) and (-3, 0) give
// det -6 and sign -1, so the rotation is atan2(2, 0), 90 degrees, and the scale is (-2, 3).
void Transform::SetFromWorldMatrix(const Matrix4x4& world) {
  const Transform* p = parent();
  const Matrix4x4 local = p ? p->worldToLocalMatrix() * world : world;
  const float det = local.At(0, 0) * local.At(1, 1) - local.At(0, 1) * local.At(1, 0);
  const float sign = det < 0.0f ? -1.0f : 1.0f;
  const float sx = std::sqrt(local.At(0, 0) * local.At(0, 0) + local.At(1, 0) * local.At(1, 0));
  const float sy = std::sqrt(local.At(0, 1) * local.At(0, 1) + local.At(1, 1) * local.At(1, 1));
  SetLocalPosition(local.GetTranslation());
  SetLocalRotation(std::atan2(sign * local.At(1, 0), sign * local.At(0, 0)) * kRad2Deg);
  SetLocalScale({sign * sx, sy, local.At(2, 2)});
}

// ---- GameObject -----------------------------------------------------------------------------

void* ObjectHost::MissingPart() {
  assert(false &&
         "no such part of the engine: the engine registers its parts before objects exist");
  // Still ends the program when asserts are compiled out, as a noreturn function must not return.
  std::abort();
}

GameObject::GameObject(ObjectHost& host, std::string name) : mHost(host), mName(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->mParent)
    if (!o->mActiveSelf) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (mActiveSelf == value) return;
  mActiveSelf = value;
  mHost.RefreshSubtree(*this);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->mGameObject = this;
  mComponents.push_back(std::move(component));
  mHost.OnComponentAttached(*raw);
  return raw;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == mParent) return;
  for (GameObject* p = newParent; p; p = p->mParent)
    assert(p != this && "SetParent would make an object its own ancestor");
  // Read while the old parent chain is still linked; afterwards the old placement could not be
  // recovered.
  const Matrix4x4 world = mTransform.localToWorldMatrix();

  // Take ownership of this object away from its parent or its scene.
  std::unique_ptr<GameObject> self;
  if (mParent) {
    auto& siblings = mParent->mChildren;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
      if (it->get() == this) {
        // Ownership moves out before the erase, which would otherwise delete this object.
        self = std::move(*it);
        siblings.erase(it);
        break;
      }
    }
  } else if (mScene) {
    self = mHost.ReleaseRoot(*this);
  }
  assert(self && "object is owned by neither a parent nor a scene");

  mParent = newParent;
  if (newParent) {
    newParent->mChildren.push_back(std::move(self));
    SetSceneOfSubtree(newParent->mScene);
  } else {
    mHost.AdoptRoot(std::move(self), mScene);
  }
  // Must precede SetFromWorldMatrix: its setters skip values that are bit-identical, so they alone
  // might leave the world matrix from the old parent in place.
  mTransform.ParentChanged();
  if (worldPositionStays) mTransform.SetFromWorldMatrix(world);
  mHost.RefreshSubtree(*this);
}

void GameObject::SetSceneOfSubtree(Scene* scene) {
  mScene = scene;
  for (auto& c : mChildren) c->SetSceneOfSubtree(scene);
}

GameObject* GameObject::FindInChildren(const std::string& name) {
  if (mName == name) return this;
  for (auto& c : mChildren)
    if (GameObject* f = c->FindInChildren(name)) return f;
  return nullptr;
}
