/*
 * Ties colliders and rigid bodies to the PhysicsWorld of their object's host, and describes their
 * fields to the loader. Enabling a component adds it to the world; disabling or destroying it
 * removes it. Outline points and velocity are loaded through their setters, so content raises the
 * same change marks as code does.
 */
#include <array>
#include <string>

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/loader.h"

// ---- Components -----------------------------------------------------------------------------

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return gameObject()->GetComponentInParent<Rigidbody2D>();
}
// Points may be set before the collider has an object. The version still rises then, but the world
// is told nothing until OnEnable reports the shape.
void Collider2D::MarkShapeChanged() {
  ++mShapeVersion;
  if (gameObject()) gameObject()->host().Part<PhysicsWorld>().ShapeChanged(*this);
}
void Collider2D::OnEnable() {
  // Offset, radius and size are plain members that change without raising the version, so enabling
  // counts as a shape change and covers values written while the collider was off.
  MarkShapeChanged();
  gameObject()->host().Part<PhysicsWorld>().Add(*this);
}
void Collider2D::OnDisable() {
  gameObject()->host().Part<PhysicsWorld>().Remove(*this);
}
void Collider2D::OnDestroy() {
  // When OnDisable has already run, this second Remove meets a component the world has forgotten.
  gameObject()->host().Part<PhysicsWorld>().Remove(*this);
}

// Defined here and not in the header, so only the DescribeFields functions of this file can
// instantiate it; a collider described elsewhere would need the definition moved.
template <class T>
void Collider2D::DescribeBase(FieldTable<T>& t) {
  t.Add("isTrigger", &T::isTrigger).Add("offset", &T::offset).Range(-1e5, 1e5);
}

void PolygonCollider2D::DescribeFields(FieldTable<PolygonCollider2D>& t) {
  DescribeBase(t);
  // A concave outline on a moving body is split into triangles at a cost of the square of its
  // corners.
  t.AddSetter("points", &PolygonCollider2D::SetPoints).Range(-1e5, 1e5).MaxElements(256);
  // A chain edge or a piece (at most one per corner) for each corner.
  t.Shapes([](const PolygonCollider2D& c) { return static_cast<int>(c.points().size()); });
}
void CircleCollider2D::DescribeFields(FieldTable<CircleCollider2D>& t) {
  DescribeBase(t);
  t.Add("radius", &CircleCollider2D::radius).Range(0, 1e4);
  t.Shapes([](const CircleCollider2D&) { return 1; });
}
void BoxCollider2D::DescribeFields(FieldTable<BoxCollider2D>& t) {
  DescribeBase(t);
  t.Add("size", &BoxCollider2D::size).Range(0, 1e4);
  t.Shapes([](const BoxCollider2D&) { return 1; });
}

// One flag covers both velocities: setting either marks the pair as changed.
void Rigidbody2D::SetVelocity(Vector2 v) {
  mVelocity = v;
  mVelocityDirty = true;
}
void Rigidbody2D::SetAngularVelocity(float d) {
  mAngularVelocity = d;
  mVelocityDirty = true;
}
void Rigidbody2D::OnEnable() {
  gameObject()->host().Part<PhysicsWorld>().Add(*this);
}
void Rigidbody2D::OnDisable() {
  gameObject()->host().Part<PhysicsWorld>().Remove(*this);
}
void Rigidbody2D::OnDestroy() {
  gameObject()->host().Part<PhysicsWorld>().Remove(*this);
}

/// "dynamic", "kinematic" or "static", or the enum's number (0, 1, 2).
/// Found by argument-dependent lookup from FieldTable::Add, ahead of the generic enum reader.
static void ReadValue(const nlohmann::json& j, RigidbodyType2D& out, ReadContext& ctx) {
  // The position in this list is the enum value, so the order must match RigidbodyType2D:
  // "kinematic" at index 1 becomes Kinematic = 1. Matching is exact, capitals included.
  static constexpr std::array<const char*, 3> kNames = {"dynamic", "kinematic", "static"};
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    for (size_t i = 0; i < kNames.size(); ++i)
      if (s == kNames[i]) {
        out = static_cast<RigidbodyType2D>(i);
        return;
      }
    return ctx.Error("expected \"dynamic\", \"kinematic\" or \"static\", got \"" + s + "\"");
  }
  int v = static_cast<int>(out);
  // The integer reader returns nothing, so a grown error count is how its failure shows. Returning
  // then avoids a second message for the same value and leaves the body type as it was.
  const size_t errors = ctx.errors().size();
  ReadValue(j, v, ctx);
  if (ctx.errors().size() != errors) return;
  // Checked before the cast, which would accept any integer: 3 reports an error and keeps the old
  // type.
  if (v < 0 || v > 2) return ctx.Error("expected a body type 0, 1 or 2, got " + std::to_string(v));
  out = static_cast<RigidbodyType2D>(v);
}

void Rigidbody2D::DescribeFields(FieldTable<Rigidbody2D>& t) {
  t.Add("bodyType", &Rigidbody2D::bodyType)
      .Add("gravityScale", &Rigidbody2D::gravityScale)
      .Range(-1000, 1000)
      .Add("mass", &Rigidbody2D::mass)
      .Range(0, 1e6)
      .Add("linearDrag", &Rigidbody2D::linearDrag)
      .Range(0, 1e4)
      .Add("angularDrag", &Rigidbody2D::angularDrag)
      .Range(0, 1e4)
      .Add("bounciness", &Rigidbody2D::bounciness)
      .Range(0, 1)
      .Add("friction", &Rigidbody2D::friction)
      .Range(0, 1000)
      .AddSetter("velocity", &Rigidbody2D::SetVelocity)
      .Range(-1e5, 1e5);
}
