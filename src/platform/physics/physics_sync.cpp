#include "platform/physics/physics_world.h"

Affine2 PlacementOnBody(const Collider2D& collider, const Pose& pose) {
  const Matrix4x4 m = collider.transform().localToWorldMatrix();
  const float rad = pose.degrees * kDeg2Rad;
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  // Undo the body's rotation (R(-angle)) after removing its translation.
  const float la = m.At(0, 0), lb = m.At(0, 1), lc = m.At(1, 0), ld = m.At(1, 1);
  const float dx = m.At(0, 3) - pose.position.x;
  const float dy = m.At(1, 3) - pose.position.y;
  Affine2 r;
  r.a = cs * la + sn * lc;
  r.b = cs * lb + sn * ld;
  r.c = -sn * la + cs * lc;
  r.d = -sn * lb + cs * ld;
  r.tx = cs * dx + sn * dy;
  r.ty = -sn * dx + cs * dy;
  return r;
}

// ---- Syncing bodies and fixtures with their objects ---------------------------------------------

void PhysicsWorld::Impl::SyncRigidbody(BodyRecord& rec) {
  Rigidbody2D& rb = *rec.rigidbody;
  const Pose pose = PoseOf(*rb.gameObject());
  if (!pose.Finite()) return;
  if (!rec.body) {
    rec.body = CreateBody(ToBox2D(rb.bodyType), pose);
    rec.appliedType = rb.bodyType;
    rec.pose = pose;
    rec.massDirty = true;
    rec.appliedFriction = rb.friction;
    rec.appliedBounciness = rb.bounciness;
  }
  if (rec.appliedType != rb.bodyType) {
    rec.body->SetType(ToBox2D(rb.bodyType));
    rec.appliedType = rb.bodyType;
    rec.massDirty = true;
    staticIndexDirty = true;
    MarkCollidersDirty(rec);  // their shapes depend on the type
  }
  // The material is the fixtures'.
  if (rec.appliedFriction != rb.friction || rec.appliedBounciness != rb.bounciness) {
    rec.appliedFriction = rb.friction;
    rec.appliedBounciness = rb.bounciness;
    MarkCollidersDirty(rec);
  }
  // The game moved the object: teleport the body there.
  if (!(pose == rec.pose)) {
    rec.body->SetTransform(b2Vec2(pose.position.x, pose.position.y), pose.degrees * kDeg2Rad);
    rec.body->SetAwake(true);
    rec.pose = pose;
    if (rec.body->GetType() == b2_staticBody) staticIndexDirty = true;
  }
  rec.body->SetGravityScale(rb.gravityScale);
  rec.body->SetLinearDamping(std::max(0.0f, rb.linearDrag));
  rec.body->SetAngularDamping(std::max(0.0f, rb.angularDrag));
  if (rb.mVelocityDirty) {
    if (rb.bodyType != RigidbodyType2D::Static) {
      rec.body->SetLinearVelocity(b2Vec2(rb.mVelocity.x, rb.mVelocity.y));
      rec.body->SetAngularVelocity(rb.mAngularVelocity * kDeg2Rad);
    }
    rb.mVelocityDirty = false;
  }
}

void PhysicsWorld::Impl::SyncOwnBody(ColliderRecord& rec) {
  BodyRecord& own = *rec.own;
  const Pose pose = PoseOf(*rec.collider->gameObject());
  if (!pose.Finite()) return;
  if (!own.body) {
    own.body = CreateBody(b2_staticBody, pose);
    own.pose = pose;
    return;
  }
  if (pose == own.pose) return;
  // A collider that moves without a rigid body becomes kinematic, so that it meets triggers.
  own.body->SetTransform(b2Vec2(pose.position.x, pose.position.y), pose.degrees * kDeg2Rad);
  if (own.body->GetType() == b2_staticBody) {
    own.body->SetType(b2_kinematicBody);
    own.appliedType = RigidbodyType2D::Kinematic;
    staticIndexDirty = true;
  }
  own.pose = pose;
}

namespace {

/// Whether the collider's authored shape is the one its fixtures were built from.
bool SameAuthoredShape(const Collider2D& c, const ShapeKey& key) {
  if (c.shapeVersion() != key.version || !(c.offset == key.offset) || c.isTrigger != key.trigger)
    return false;
  switch (c.kind()) {
    case Collider2D::Kind::Circle:
      return static_cast<const CircleCollider2D&>(c).radius == key.radius;
    case Collider2D::Kind::Box:
      return static_cast<const BoxCollider2D&>(c).size == key.size;
    case Collider2D::Kind::Polygon:
      return true;
  }
  return false;
}

}  // namespace

void PhysicsWorld::Impl::SyncCollider(ColliderRecord& rec) {
  Collider2D& c = *rec.collider;
  // A collider on a body of its own whose object, components, placement and authored shape are
  // all as at its last sync has nothing to bring up to date (the usual case for walls).
  const uint32_t worldVersion = rec.transform->worldVersion();
  if (rec.built && rec.syncedKept && rec.syncedVersion == worldVersion && rec.own &&
      rec.host == rec.own.get() && rec.usableObjects == engine.objectsVersion() &&
      rec.usableBodies == bodiesVersion && !rec.usable && c.gameObject()->layer() == rec.layer &&
      SameAuthoredShape(c, rec.key))
    return;
  rec.syncedKept = false;

  // Move the fixtures when the collider's rigid body came or went.
  if (BodyRecord* rigid = UsableBody(rec)) {
    if (rec.host != rigid) {
      DestroyFixtures(rec);
      DestroyOwnBody(rec);
      rec.host = rigid;
    }
  } else {
    if (!rec.own || rec.host != rec.own.get()) {
      DestroyFixtures(rec);
      if (!rec.own) rec.own = std::make_unique<BodyRecord>();
      rec.host = rec.own.get();
    }
    SyncOwnBody(rec);
  }
  if (!rec.host->body) return;

  // Layers are read each step; a change refilters the existing contacts.
  const int layer = c.gameObject()->layer();
  if (layer != rec.layer) {
    rec.layer = layer;
    for (b2Fixture* f : rec.fixtures) f->Refilter();
  }

  ShapeKey key;
  key.version = c.shapeVersion();
  // The placement on the body only changes with the collider's world matrix or the body's pose.
  const uint32_t placementVersion = worldVersion;
  if (!rec.placementKept || rec.placementVersion != placementVersion ||
      !(rec.placementPose == rec.host->pose)) {
    rec.placement = PlacementOnBody(c, rec.host->pose);
    rec.placementVersion = placementVersion;
    rec.placementPose = rec.host->pose;
    rec.placementKept = true;
    rec.placementNearKey = rec.built && rec.placement.Near(rec.key.placement);
  }
  key.placement = rec.placement;
  key.offset = c.offset;
  key.trigger = c.isTrigger;
  key.dynamicBody = rec.host->body->GetType() == b2_dynamicBody;
  key.own = key.trigger && rec.host->body->GetType() == b2_kinematicBody;
  if (c.kind() == Collider2D::Kind::Circle)
    key.radius = static_cast<const CircleCollider2D&>(c).radius;
  if (c.kind() == Collider2D::Kind::Box) key.size = static_cast<const BoxCollider2D&>(c).size;
  const Rigidbody2D* rb = rec.host->rigidbody;
  key.friction = rb ? rb->friction : kDefaultFriction;
  key.restitution = rb ? rb->bounciness : 0.0f;
  // Same(rec.key), with the placement's part kept while the placement and the key are.
  rec.syncedVersion = worldVersion;
  if (rec.built && key.SameButPlacement(rec.key) && rec.placementNearKey) {
    rec.syncedKept = true;
    return;
  }
  DestroyFixtures(rec);
  rec.buildOwn = key.own;
  BuildFixtures(rec, key);
  rec.key = key;
  rec.built = true;
  rec.placementNearKey = rec.placement.Near(rec.key.placement);
  rec.syncedKept = rec.placementNearKey;
  rec.host->massDirty = true;
}

namespace {

// Box2D finds a body's rotational inertia about its centre in single precision, as the inertia
// about the body's origin less mass * distance^2, and stops on an assertion when that is not
// positive. For a shape small against its distance from the origin, or with a mass or inertia
// beyond float range, it is not. A shape is taken only when its mass and inertia stay far inside
// float range and its inertia about its own centre keeps this share of its inertia about the
// origin: a body of such shapes keeps at least that share as well, far above the rounding.
constexpr double kMinCentralInertiaShare = 1e-5;
constexpr double kMaxMassProperty = 1e30;

bool MassPropertiesSafe(const b2Shape& shape, float density) {
  b2MassData md;
  shape.ComputeMass(&md, density);
  const double mass = md.mass, inertia = md.I;
  // Written so that NaN fails too.
  if (!(mass >= 0.0 && mass <= kMaxMassProperty && inertia >= 0.0 && inertia <= kMaxMassProperty))
    return false;
  const double cx = md.center.x, cy = md.center.y;
  return inertia == 0.0 ||
         inertia - mass * (cx * cx + cy * cy) >= kMinCentralInertiaShare * inertia;
}

}  // namespace

void PhysicsWorld::Impl::AddFixture(ColliderRecord& rec, const b2Shape& shape, b2FixtureDef def) {
  if (def.density > 0.0f && !MassPropertiesSafe(shape, def.density)) {
    Log(*rec.collider,
        "shape too large, or too small for its distance from the body's origin, to have a mass "
        "and inertia; no collision shape");
    return;
  }
  if (rec.buildOwn) {
    OwnShape& own = rec.ownShapes.emplace_back();
    own.isCircle = shape.GetType() == b2Shape::e_circle;
    if (own.isCircle)
      own.circle = static_cast<const b2CircleShape&>(shape);
    else
      own.polygon = static_cast<const b2PolygonShape&>(shape);
    return;
  }
  def.shape = &shape;
  rec.fixtures.push_back(rec.host->body->CreateFixture(&def));
  if (rec.host->body->GetType() == b2_staticBody) staticIndexDirty = true;
}

void PhysicsWorld::Impl::BuildFixtures(ColliderRecord& rec, const ShapeKey& key) {
  Collider2D& c = *rec.collider;
  b2FixtureDef def;
  // A moving body's mass is set from Rigidbody2D::mass afterwards; other bodies have none, and
  // with no density their shapes add none when a body turns dynamic (before they are rebuilt).
  def.density = key.dynamicBody ? 1.0f : 0.0f;
  def.friction = std::max(0.0f, key.friction);
  def.restitution = std::max(0.0f, key.restitution);
  def.isSensor = key.trigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
  const Affine2& m = key.placement;

  if (c.kind() == Collider2D::Kind::Circle) {
    const auto* circle = static_cast<const CircleCollider2D*>(&c);
    const b2Vec2 centre = m.Apply(c.offset);
    const float radius = circle->radius * m.MaxAxisScale();
    if (!(radius > b2_linearSlop) || !centre.IsValid() || !std::isfinite(radius)) {
      Log(c, "circle radius " + std::to_string(radius) + " is too small; no collision shape");
      return;
    }
    b2CircleShape shape;
    shape.m_p = centre;
    shape.m_radius = radius;
    AddFixture(rec, shape, def);
    return;
  }

  Outline pts;
  if (c.kind() == Collider2D::Kind::Box) {
    const Vector2 h = static_cast<const BoxCollider2D&>(c).size * 0.5f;
    for (Vector2 corner :
         {Vector2{-h.x, -h.y}, Vector2{h.x, -h.y}, Vector2{h.x, h.y}, Vector2{-h.x, h.y}})
      pts.push_back(m.Apply(c.offset + corner));
  } else {
    const auto& poly = static_cast<const PolygonCollider2D&>(c);
    pts.reserve(poly.points().size());
    for (Vector2 p : poly.points()) pts.push_back(m.Apply(c.offset + p));
  }
  if (!BuildPolygon(rec, std::move(pts), def)) return;
}

bool PhysicsWorld::Impl::BuildPolygon(ColliderRecord& rec, Outline pts, const b2FixtureDef& def) {
  const Collider2D& c = *rec.collider;
  for (const b2Vec2& p : pts)
    if (!p.IsValid()) {
      Log(c, "outline has a point that is not a finite number; no collision shape");
      return false;
    }
  CleanOutline(pts);
  const float area = SignedArea(pts);
  if (pts.size() < 3 || std::fabs(area) <= kMinArea) {
    Log(c, "outline has " + std::to_string(pts.size()) +
               " distinct corners and no area; it needs 3 or more around an area, so it has no "
               "collision shape");
    return false;
  }
  // Box2D wants counter-clockwise corners; a mirrored or clockwise outline is reversed.
  if (area < 0.0f) std::reverse(pts.begin(), pts.end());

  // One convex polygon when Box2D takes it whole.
  if (ValidConvex(pts)) {
    b2PolygonShape shape;
    shape.Set(pts.data(), static_cast<int32>(pts.size()));
    AddFixture(rec, shape, def);
    return true;
  }
  // A solid outline on a body that needs no mass: a closed chain, solid from the outside.
  if (!def.isSensor && rec.host->body->GetType() != b2_dynamicBody) {
    b2ChainShape shape;
    shape.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
    AddFixture(rec, shape, def);
    return true;
  }
  // Otherwise convex pieces: fans of a convex outline, triangles of a concave one.
  std::vector<Outline> pieces;
  if (IsConvex(pts)) {
    SplitConvex(pts, pieces);
  } else if (!Triangulate(pts, pieces)) {
    Log(c, "outline crosses itself; part of it has no collision shape");
  }
  for (const Outline& piece : pieces) {
    if (!ValidConvex(piece)) continue;  // a sliver between near-collinear corners
    b2PolygonShape shape;
    shape.Set(piece.data(), static_cast<int32>(piece.size()));
    AddFixture(rec, shape, def);
  }
  return true;
}

void PhysicsWorld::Impl::ApplyMass(BodyRecord& rec) {
  if (!rec.body || rec.body->GetType() != b2_dynamicBody) return;
  const float mass = rec.rigidbody->mass;
  if (!rec.massDirty && mass == rec.appliedMass) return;
  rec.body->ResetMassData();  // from the fixtures at density 1
  b2MassData md;
  rec.body->GetMassData(&md);
  // Scaled to the authored mass only while the inertia stays far inside float range.
  const double scale = static_cast<double>(mass) / md.mass;
  if (mass > 0.0f && md.mass > 0.0f && scale * md.I <= kMaxMassProperty) {
    md.I *= mass / md.mass;
    md.mass = mass;
    rec.body->SetMassData(&md);
  }
  rec.appliedMass = mass;
  rec.massDirty = false;
}

void PhysicsWorld::Impl::WriteBack(BodyRecord& rec) {
  if (!rec.body) return;
  Rigidbody2D& rb = *rec.rigidbody;
  const b2Vec2 v = rec.body->GetLinearVelocity();
  rb.mVelocity = {v.x, v.y};
  rb.mAngularVelocity = rec.body->GetAngularVelocity() * kRad2Deg;
  if (rec.body->GetType() == b2_staticBody) return;
  const b2Vec2 p = rec.body->GetPosition();
  const float angle = rec.body->GetAngle();
  if (p == rec.stepStart && angle == rec.stepStartAngle) return;
  Transform& t = rb.transform();
  t.SetPosition(Vector3(p.x, p.y, t.position().z));
  t.SetRotation(angle * kRad2Deg);
  rec.pose = PoseOf(*rb.gameObject());
}
