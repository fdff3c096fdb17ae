// 2D physics on Box2D: colliders and rigid bodies as components, and the world that steps them
// and reports new trigger contacts once per pair, after the step.
#pragma once

#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

class Engine;
class Rigidbody2D;
template <class T>
class FieldTable;

/// Base of the 2D colliders. Its shape is in the object's local frame and follows the object's
/// world transform (position, rotation, scale) every step.
class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vector2 offset;

  /// The rigid body on this object or the nearest parent, if any.
  Rigidbody2D* attachedRigidbody() const;
  /// Bumped whenever the shape changes, so the world rebuilds its fixtures.
  uint32_t shapeVersion() const { return mShapeVersion; }

  template <class T>
  static void DescribeBase(FieldTable<T>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void MarkShapeChanged() { ++mShapeVersion; }

 private:
  uint32_t mShapeVersion = 0;
};

/// A closed polygon outline, convex or not (the world splits it for Box2D).
class PolygonCollider2D : public Collider2D {
 public:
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
  float radius = 0.5f;
  static void DescribeFields(FieldTable<CircleCollider2D>& t);
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{1.0f, 1.0f};
  static void DescribeFields(FieldTable<BoxCollider2D>& t);
};

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// Moves its object by simulation (dynamic) or by its velocity alone (kinematic).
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

 private:
  friend class PhysicsWorld;
  Vector2 mVelocity;
  float mAngularVelocity = 0.0f;
  bool mVelocityDirty = true;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector2 gravity{0.0f, -9.81f};

  /// Syncs bodies with their objects, steps the simulation, writes dynamic bodies back to their
  /// objects, then delivers the trigger contacts that began during the step.
  void Step(float dt);
  /// Forgets a collider or body that is going away (called from their OnDisable/OnDestroy).
  void Remove(Component& component);
  /// Whether two layers collide (all pairs do unless switched off).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
