// 2D physics on Box2D: colliders and rigid bodies as components, and the world that steps them
// and reports new trigger contacts once per pair, after the step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

class Rigidbody2D;
template <class T>
class FieldTable;

/// Base of the 2D colliders. Its shape is in the object's local frame and follows the object's
/// world transform (position, rotation, scale; a negative x scale mirrors it) every step.
/// An active, enabled collider lives on the body of its attachedRigidbody(), or on a static body
/// of its own when there is none (or that rigid body is disabled). A collider without a rigid
/// body whose object moves is made kinematic at its first move, so that it keeps meeting static
/// triggers. Trigger colliders (isTrigger) only report contacts; they never push anything.
class Collider2D : public Component {
 public:
  /// The concrete kind, fixed at construction, so the world needs no type tests per step.
  enum class Kind { Polygon, Circle, Box };

  bool isTrigger = false;
  Vector2 offset;
  /// The layers (bit n for layer n) whose colliders this one has trigger contacts with: a pair
  /// in which either side leaves out the other's layer is neither tested nor reported. Solid
  /// collisions are not affected. All layers by default.
  uint32_t triggerLayers = ~0u;

  Kind kind() const { return mKind; }

  /// The rigid body on this object or the nearest parent, if any.
  Rigidbody2D* attachedRigidbody() const;
  /// Bumped whenever the shape changes, so the world rebuilds its fixtures.
  uint32_t shapeVersion() const { return mShapeVersion; }
  /// The world reads isTrigger, offset and the shape's own fields (radius, size) when the
  /// collider is enabled and after this call: code that changes them on an enabled collider
  /// calls it (SetPoints does). A collider nothing happened to costs the world nothing.
  void MarkShapeChanged();

  template <class T>
  static void DescribeBase(FieldTable<T>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  explicit Collider2D(Kind kind) : mKind(kind) {}

 private:
  Kind mKind;
  uint32_t mShapeVersion = 0;
};

/// A closed polygon outline, convex or not, in either winding. The world removes repeated and
/// collinear points, then builds one convex polygon when the outline is convex with at most 8
/// corners; otherwise a solid outline on a static or kinematic body becomes a closed chain,
/// which collides with what is outside the outline only, and anything else (triggers, dynamic
/// bodies) is split into triangles. An outline with fewer than 3 distinct points or no area
/// is logged ("PHYSICS: ...") and gets no shape.
class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D() : Collider2D(Kind::Polygon) {}
  void SetPoints(std::vector<Vector2> points) {
    mPoints = std::move(points);
    MarkShapeChanged();
  }
  const std::vector<Vector2>& points() const { return mPoints; }
  static void DescribeFields(FieldTable<PolygonCollider2D>& t);

 private:
  std::vector<Vector2> mPoints;
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(Kind::Circle) {}
  float radius = 0.5f;
  static void DescribeFields(FieldTable<CircleCollider2D>& t);
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(Kind::Box) {}
  Vector2 size{1.0f, 1.0f};
  static void DescribeFields(FieldTable<BoxCollider2D>& t);
};

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// Moves its object by simulation (dynamic) or by its velocity alone (kinematic); a static one
/// only carries its colliders. The body follows the object's position and rotation when the
/// game moves the object; dynamic and kinematic bodies write theirs back after each step (z is
/// kept). `mass` (kg) is the whole body's, spread over its colliders' areas; `bounciness` and
/// `friction` apply to the colliders on this body. Drags are Box2D damping, per second.
class Rigidbody2D : public Component {
 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1.0f;
  float mass = 1.0f;
  float linearDrag = 0.0f;
  float angularDrag = 0.05f;
  float bounciness = 0.3f;
  float friction = 0.4f;

  Vector2 velocity() const { return mVelocity; }
  void SetVelocity(Vector2 v);
  float angularVelocity() const { return mAngularVelocity; }  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);

  static void DescribeFields(FieldTable<Rigidbody2D>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  Vector2 mVelocity;
  float mAngularVelocity = 0.0f;
  bool mVelocityDirty = true;
};

/// One collision shape the world built for a collider, in world coordinates.
struct PhysicsShape {
  enum class Kind { Circle, Polygon, Chain };
  Kind kind = Kind::Polygon;
  std::vector<Vector2> points;  // polygon corners or chain vertices, counter-clockwise
  Vector2 center;               // circles
  float radius = 0.0f;          // circles
  bool sensor = false;
};

/// The Box2D world of the engine. Each step, in the colliders' registration order (the order
/// they were enabled), bodies and fixtures are brought up to date with their objects, the world
/// advances in equal sub-steps of at most 1/60 s, dynamic and kinematic bodies write their
/// placement back, and the trigger contacts that began are delivered. Only colliders something
/// happened to are brought up to date: moved (their transform tells), reshaped
/// (MarkShapeChanged), new, on a body whose type or material changed, or all of them after a
/// change of the engine's objects (enabling, parents, layers); a static wall costs no step.
///
/// Trigger contacts: a pair of colliders in which at least one is a trigger reports one
/// OnTriggerEnter2D (Engine::DeliverTriggerEnter, the earlier-registered collider first) when
/// it starts to touch, and again only after it has stopped touching for a step. Box2D finds
/// the pairs of a dynamic body's fixtures. A trigger on a kinematic body (the ball) is not
/// given to Box2D at all: the world keeps its shapes and tests them after the step, with Box2D's
/// exact overlap test, against the static shapes near it (found through a tree of their boxes),
/// the other kinematic colliders and the dynamic bodies; so are solid kinematic colliders
/// against static and kinematic triggers (which Box2D never pairs). Two static colliders never
/// report. Pairs whose layers are set to ignore each other neither
/// collide nor report. A collider that goes away (disabled, destroyed) is forgotten at once,
/// and contacts still queued for it are dropped; one marked destroyed takes no part in the
/// steps before its removal.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(ObjectHost& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector2 gravity{0.0f, -9.81f};  // world units per second squared

  /// Syncs bodies with their objects, steps the simulation, writes dynamic bodies back to their
  /// objects, then delivers the trigger contacts that began during the step. A step of 0 s
  /// moves nothing but still finds contacts.
  void Step(float dt);
  /// Registers a collider or body that became active and enabled (called from their OnEnable).
  /// Its Box2D body and fixtures are made in the next step.
  void Add(Component& component);
  /// Forgets a collider or body that is going away (called from their OnDisable/OnDestroy) and
  /// destroys its fixtures or body. Safe at any time outside Box2D's own step.
  void Remove(Component& component);
  /// The collider's authored shape changed (Collider2D::MarkShapeChanged): it is synced again.
  void ShapeChanged(const Collider2D& collider);
  /// Whether two layers collide (all pairs do unless switched off).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  /// The shapes built for a collider by the last step (empty when it has none).
  std::vector<PhysicsShape> GetShapes(const Collider2D& collider) const;
  /// The lowest world y of the solid shapes (not triggers) on bodies that do not fall (static
  /// and kinematic), as of the last step: below it a falling body meets nothing that is not
  /// falling too. +infinity when there is none.
  float LowestStillSolidY() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
