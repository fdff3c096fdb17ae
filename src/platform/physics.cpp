/*
 * Holds the table of layer pairs that ignore each other, and lists which collider and rigid body
 * fields can be filled by name from data. Values with a side effect go through setters, so loading
 * them also raises the shape version or the velocity flag.
 */
#include "platform/physics.h"

#include "platform/engine.h"
#include "platform/loader.h"

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  Engine& engine;
  // All false at the start, so each pair collides until switched off.
  bool ignore[32][32] = {};
};

PhysicsWorld::PhysicsWorld(Engine& engine) : mImpl(std::make_unique<Impl>(engine)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float /*dt*/) {}
void PhysicsWorld::Remove(Component& /*component*/) {}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= 32 || b >= 32) return;
  // Writes both cells, so (3, 5) and (5, 3) give the same answer.
  mImpl->ignore[a][b] = mImpl->ignore[b][a] = ignore;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // An out-of-range layer reads as not ignored.
  if (a < 0 || b < 0 || a >= 32 || b >= 32) return false;
  return mImpl->ignore[a][b];
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody2D>(); }
void Collider2D::OnEnable() { MarkShapeChanged(); }
void Collider2D::OnDisable() { gameObject()->engine().physics().Remove(*this); }
void Collider2D::OnDestroy() { gameObject()->engine().physics().Remove(*this); }

template <class T>
void Collider2D::DescribeBase(FieldTable<T>& t) {
  t.Add("isTrigger", &T::isTrigger).Add("offset", &T::offset);
}

void PolygonCollider2D::DescribeFields(FieldTable<PolygonCollider2D>& t) {
  DescribeBase(t);
  // A setter rather than a plain field, so new points also bump the shape version.
  t.AddSetter("points", &PolygonCollider2D::SetPoints);
}
void CircleCollider2D::DescribeFields(FieldTable<CircleCollider2D>& t) {
  DescribeBase(t);
  t.Add("radius", &CircleCollider2D::radius);
}
void BoxCollider2D::DescribeFields(FieldTable<BoxCollider2D>& t) {
  DescribeBase(t);
  t.Add("size", &BoxCollider2D::size);
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  mVelocity = v;
  // Set even when the new velocity equals the old one.
  mVelocityDirty = true;
}
void Rigidbody2D::SetAngularVelocity(float d) {
  mAngularVelocity = d;
  mVelocityDirty = true;
}
void Rigidbody2D::DescribeFields(FieldTable<Rigidbody2D>& t) {
  t.Add("bodyType", &Rigidbody2D::bodyType)
      .Add("gravityScale", &Rigidbody2D::gravityScale)
      .Add("mass", &Rigidbody2D::mass)
      .Add("linearDrag", &Rigidbody2D::linearDrag)
      .Add("angularDrag", &Rigidbody2D::angularDrag)
      .Add("bounciness", &Rigidbody2D::bounciness)
      .Add("friction", &Rigidbody2D::friction)
      .AddSetter("velocity", &Rigidbody2D::SetVelocity);
}
