#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/engine.h"
#include "platform/scene/loader.h"

namespace {

constexpr float kMaxSubstep = 1.0f / 60.0f;  // seconds
constexpr int kMaxSubsteps = 20;             // 1/3 s, the longest frame, at 1/60 s
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Outline points closer than this are merged: Box2D needs chain vertices more than
// b2_linearSlop apart and welds polygon corners closer than half of it.
constexpr float kWeldDistance = 1.5f * b2_linearSlop;
// A corner whose turn has a sine below this is dropped as collinear.
constexpr float kCollinearSine = 1e-3f;
// Polygons and triangles with less area than this (world units squared) are degenerate.
constexpr float kMinArea = 1e-6f;
// Shapes are rebuilt when the collider's placement on its body changes by more than this.
constexpr float kPlacementTolerance = 1e-4f;
// Colliders without a rigid body collide like Box2D's default material, without bounce.
constexpr float kDefaultFriction = 0.4f;

/// A 2D affine map: p -> (a p.x + b p.y + tx, c p.x + d p.y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  b2Vec2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  float Determinant() const { return a * d - b * c; }
  /// The largest stretch of an axis, the scale a circle's radius takes.
  float MaxAxisScale() const {
    return std::max(std::sqrt(a * a + c * c), std::sqrt(b * b + d * d));
  }
  bool Near(const Affine2& o) const {
    const auto close = [](float x, float y) {
      return std::fabs(x - y) <= kPlacementTolerance * std::max(1.0f, std::fabs(x));
    };
    return close(a, o.a) && close(b, o.b) && close(c, o.c) && close(d, o.d) && close(tx, o.tx) &&
           close(ty, o.ty);
  }
};

/// Where an object is in the world: position and rotation about z in degrees.
struct Pose {
  Vector2 position;
  float degrees = 0.0f;
  bool operator==(const Pose&) const = default;
  bool Finite() const {
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(degrees);
  }
};

Pose PoseOf(const GameObject& go) {
  return {go.transform().position().xy(), go.transform().rotation()};
}

/// The collider's world matrix seen from a body placed at `pose`.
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

// ---- Outline geometry -------------------------------------------------------------------------

using Outline = std::vector<b2Vec2>;

float SignedArea(const Outline& pts) {
  float twice = 0.0f;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) twice += b2Cross(pts[i] - pts[0], pts[(i + 1) % n] - pts[0]);
  return 0.5f * twice;
}

bool Collinear(b2Vec2 a, b2Vec2 b, b2Vec2 c) {
  const b2Vec2 u = b - a;
  const b2Vec2 v = c - b;
  const float cross = b2Cross(u, v);
  return cross * cross <= kCollinearSine * kCollinearSine * u.LengthSquared() * v.LengthSquared();
}

/// Removes repeated, near-repeated and collinear points (also spikes that double back), until
/// none is left, treating the outline as closed.
void CleanOutline(Outline& pts) {
  const float weld2 = kWeldDistance * kWeldDistance;
  Outline out;
  out.reserve(pts.size());
  bool changed = true;
  while (changed && pts.size() >= 3) {
    const size_t before = pts.size();
    // Weld each point into the last kept one, then the end into the start.
    out.clear();
    for (const b2Vec2& p : pts)
      if (out.empty() || b2DistanceSquared(out.back(), p) > weld2) out.push_back(p);
    while (out.size() > 1 && b2DistanceSquared(out.back(), out.front()) <= weld2) out.pop_back();
    pts.swap(out);
    // Drop corners that do not turn, against the kept neighbours.
    out.clear();
    for (const b2Vec2& p : pts) {
      while (out.size() >= 2 && Collinear(out[out.size() - 2], out.back(), p)) out.pop_back();
      out.push_back(p);
    }
    // The seam: the last and the first corner.
    while (out.size() >= 3) {
      if (Collinear(out[out.size() - 2], out.back(), out.front())) {
        out.pop_back();
      } else if (Collinear(out.back(), out.front(), out[1])) {
        out.erase(out.begin());
      } else {
        break;
      }
    }
    pts.swap(out);
    changed = pts.size() != before;
  }
}

/// Whether a counter-clockwise outline turns left at every corner.
bool IsConvex(const Outline& pts) {
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const b2Vec2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
    if (b2Cross(b - a, c - b) <= 0.0f) return false;
  }
  return true;
}

/// Whether Box2D's b2PolygonShape::Set takes these corners as they are, without asserting:
/// 3 to 8 strictly convex counter-clockwise corners, none welded, with area.
bool ValidConvex(const Outline& pts) {
  if (pts.size() < 3 || pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
  const float weld = 0.5f * b2_linearSlop;
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j)
      if (b2DistanceSquared(pts[i], pts[j]) <= 4.0f * weld * weld) return false;
  return IsConvex(pts) && SignedArea(pts) > kMinArea;
}

bool PointInTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
  return b2Cross(b - a, p - a) >= 0.0f && b2Cross(c - b, p - b) >= 0.0f &&
         b2Cross(a - c, p - c) >= 0.0f;
}

/// Ear clipping of a counter-clockwise simple outline. Returns false when it stopped early
/// (the outline crosses itself); the triangles found so far are kept.
bool Triangulate(const Outline& pts, std::vector<Outline>& triangles) {
  std::vector<size_t> ring(pts.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = i;
  size_t i = 0;
  size_t misses = 0;
  while (ring.size() > 3) {
    if (misses > ring.size()) return false;
    const size_t n = ring.size();
    const b2Vec2 a = pts[ring[(i + n - 1) % n]], b = pts[ring[i % n]], c = pts[ring[(i + 1) % n]];
    bool ear = b2Cross(b - a, c - b) > 0.0f;
    // No other corner may lie in the ear (only reflex corners can, but checking all is simpler).
    for (size_t k = 0; ear && k < n; ++k) {
      if (k == (i + n - 1) % n || k == i % n || k == (i + 1) % n) continue;
      const b2Vec2 p = pts[ring[k]];
      if (p == a || p == b || p == c) continue;
      if (PointInTriangle(p, a, b, c)) ear = false;
    }
    if (!ear) {
      i = (i + 1) % n;
      ++misses;
      continue;
    }
    triangles.push_back({a, b, c});
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % n));
    i = i % ring.size();
    misses = 0;
  }
  triangles.push_back({pts[ring[0]], pts[ring[1]], pts[ring[2]]});
  return true;
}

/// Splits a convex counter-clockwise outline into fans of at most b2_maxPolygonVertices corners.
void SplitConvex(const Outline& pts, std::vector<Outline>& pieces) {
  const size_t maxCorners = b2_maxPolygonVertices;
  for (size_t k = 1; k + 1 < pts.size(); k += maxCorners - 2) {
    Outline piece{pts[0]};
    for (size_t j = k; j < pts.size() && piece.size() < maxCorners; ++j) piece.push_back(pts[j]);
    pieces.push_back(std::move(piece));
  }
}

}  // namespace

// ---- World state --------------------------------------------------------------------------------

/// A Box2D body and the object pose it was last synced with.
struct BodyRecord {
  Rigidbody2D* rigidbody = nullptr;  // null: the own body of a collider without a rigid body
  b2Body* body = nullptr;            // owned by the b2World; null until the first step
  Pose pose;                         // the object's pose when last synced
  b2Vec2 stepStart{0.0f, 0.0f};      // body position and angle before the step
  float stepStartAngle = 0.0f;
  RigidbodyType2D appliedType = RigidbodyType2D::Static;
  float appliedMass = -1.0f;
  bool massDirty = true;
};

/// What a collider's fixtures were built from; any change rebuilds them.
struct ShapeKey {
  uint32_t version = 0;
  Affine2 placement;
  float radius = 0.0f;
  Vector2 size;
  Vector2 offset;
  bool trigger = false;
  bool dynamicBody = false;
  float friction = 0.0f;
  float restitution = 0.0f;
  bool Same(const ShapeKey& o) const {
    return version == o.version && radius == o.radius && size == o.size && offset == o.offset &&
           trigger == o.trigger && dynamicBody == o.dynamicBody && friction == o.friction &&
           restitution == o.restitution && placement.Near(o.placement);
  }
};

struct ColliderRecord {
  uint64_t id = 0;  // registration serial: orders colliders and names them in contact pairs
  Collider2D* collider = nullptr;
  BodyRecord* host = nullptr;        // the body the fixtures are on: own.get() or a rigid body's
  std::unique_ptr<BodyRecord> own;   // the body of a collider without a rigid body
  std::vector<b2Fixture*> fixtures;  // owned by Box2D, on host->body
  bool built = false;
  ShapeKey key;
  int layer = 0;
};

using PairKey = std::pair<uint64_t, uint64_t>;  // collider ids, smaller first

/// A pair of colliders, at least one a trigger, that touches or did at the last step.
struct PairState {
  int contacts = 0;       // touching Box2D contacts between their fixtures
  bool overlap = false;   // found by the kinematic overlap test of this step
  bool began = false;     // a contact began during this step
  bool touching = false;  // touching at the end of the last step
};

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
  explicit Impl(Engine& e) : engine(e), world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }

  Engine& engine;
  bool ignore[32][32] = {};
  bool filterChanged = false;
  uint64_t nextId = 1;
  std::vector<std::unique_ptr<ColliderRecord>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyRecord>> bodies;         // rigid bodies, registration order
  std::unordered_map<const Collider2D*, ColliderRecord*> colliderByComponent;
  std::unordered_map<uint64_t, ColliderRecord*> colliderById;
  std::unordered_map<const Rigidbody2D*, BodyRecord*> bodyByRigidbody;
  std::map<PairKey, PairState> pairs;  // ordered: contacts are delivered in id order
  b2World world;                       // last member: destroyed first

  static ColliderRecord* RecordOf(b2Fixture* f) {
    return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer);
  }
  static PairKey KeyOf(const ColliderRecord& a, const ColliderRecord& b) {
    return a.id < b.id ? PairKey{a.id, b.id} : PairKey{b.id, a.id};
  }
  bool LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= 32 || b >= 32) return true;
    return !ignore[a][b];
  }

  // Box2D callbacks: bookkeeping only, never a body or fixture change.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return LayersCollide(RecordOf(a)->layer, RecordOf(b)->layer);
  }
  void BeginContact(b2Contact* contact) override {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) return;
    PairState& s = pairs[KeyOf(*RecordOf(a), *RecordOf(b))];
    if (++s.contacts == 1 && !s.touching) s.began = true;
  }
  void EndContact(b2Contact* contact) override {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) return;
    auto it = pairs.find(KeyOf(*RecordOf(a), *RecordOf(b)));
    if (it != pairs.end() && it->second.contacts > 0) --it->second.contacts;
  }

  void Log(const Collider2D& c, const std::string& what) {
    engine.log().Error("PHYSICS: collider on \"" + c.gameObject()->name() + "\": " + what);
  }

  BodyRecord* UsableBody(const Collider2D& c) {
    Rigidbody2D* rb = c.attachedRigidbody();
    if (!rb || !rb->isActiveAndEnabled()) return nullptr;
    auto it = bodyByRigidbody.find(rb);
    return it == bodyByRigidbody.end() ? nullptr : it->second;
  }

  void DestroyFixtures(ColliderRecord& rec) {
    if (rec.host && rec.host->body)
      for (b2Fixture* f : rec.fixtures) rec.host->body->DestroyFixture(f);
    if (rec.host && !rec.fixtures.empty()) rec.host->massDirty = true;
    rec.fixtures.clear();
    rec.built = false;
  }

  void DestroyOwnBody(ColliderRecord& rec) {
    if (!rec.own) return;
    if (rec.own->body) world.DestroyBody(rec.own->body);
    rec.own.reset();
  }

  static b2BodyType ToBox2D(RigidbodyType2D t) {
    switch (t) {
      case RigidbodyType2D::Dynamic:
        return b2_dynamicBody;
      case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
      case RigidbodyType2D::Static:
        return b2_staticBody;
    }
    return b2_staticBody;
  }

  b2Body* CreateBody(b2BodyType type, const Pose& pose) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(pose.position.x, pose.position.y);
    def.angle = pose.degrees * kDeg2Rad;
    return world.CreateBody(&def);
  }

  void SyncRigidbody(BodyRecord& rec);
  void SyncCollider(ColliderRecord& rec);
  void SyncOwnBody(ColliderRecord& rec);
  void BuildFixtures(ColliderRecord& rec, const ShapeKey& key);
  bool BuildPolygon(ColliderRecord& rec, Outline pts, const b2FixtureDef& base);
  void AddFixture(ColliderRecord& rec, const b2Shape& shape, b2FixtureDef def);
  void ApplyMass(BodyRecord& rec);
  void WriteBack(BodyRecord& rec);
  void FindKinematicOverlaps();
  std::vector<PairKey> CollectBegun();
  void Deliver(const std::vector<PairKey>& begun);
  void ForgetPairs(uint64_t id);
};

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
  }
  if (rec.appliedType != rb.bodyType) {
    rec.body->SetType(ToBox2D(rb.bodyType));
    rec.appliedType = rb.bodyType;
    rec.massDirty = true;
  }
  // The game moved the object: teleport the body there.
  if (!(pose == rec.pose)) {
    rec.body->SetTransform(b2Vec2(pose.position.x, pose.position.y), pose.degrees * kDeg2Rad);
    rec.body->SetAwake(true);
    rec.pose = pose;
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
  }
  own.pose = pose;
}

void PhysicsWorld::Impl::SyncCollider(ColliderRecord& rec) {
  Collider2D& c = *rec.collider;
  // Move the fixtures when the collider's rigid body came or went.
  if (BodyRecord* rigid = UsableBody(c)) {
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
  key.placement = PlacementOnBody(c, rec.host->pose);
  key.offset = c.offset;
  key.trigger = c.isTrigger;
  key.dynamicBody = rec.host->body->GetType() == b2_dynamicBody;
  if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) key.radius = circle->radius;
  if (const auto* box = dynamic_cast<const BoxCollider2D*>(&c)) key.size = box->size;
  const Rigidbody2D* rb = rec.host->rigidbody;
  key.friction = rb ? rb->friction : kDefaultFriction;
  key.restitution = rb ? rb->bounciness : 0.0f;
  if (rec.built && key.Same(rec.key)) return;
  DestroyFixtures(rec);
  BuildFixtures(rec, key);
  rec.key = key;
  rec.built = true;
  rec.host->massDirty = true;
}

void PhysicsWorld::Impl::AddFixture(ColliderRecord& rec, const b2Shape& shape, b2FixtureDef def) {
  def.shape = &shape;
  rec.fixtures.push_back(rec.host->body->CreateFixture(&def));
}

void PhysicsWorld::Impl::BuildFixtures(ColliderRecord& rec, const ShapeKey& key) {
  Collider2D& c = *rec.collider;
  b2FixtureDef def;
  def.density = 1.0f;  // the body's mass is set from Rigidbody2D::mass afterwards
  def.friction = std::max(0.0f, key.friction);
  def.restitution = std::max(0.0f, key.restitution);
  def.isSensor = key.trigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
  const Affine2& m = key.placement;

  if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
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
  if (const auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
    const Vector2 h = box->size * 0.5f;
    for (Vector2 corner :
         {Vector2{-h.x, -h.y}, Vector2{h.x, -h.y}, Vector2{h.x, h.y}, Vector2{-h.x, h.y}})
      pts.push_back(m.Apply(c.offset + corner));
  } else if (const auto* poly = dynamic_cast<const PolygonCollider2D*>(&c)) {
    pts.reserve(poly->points().size());
    for (Vector2 p : poly->points()) pts.push_back(m.Apply(c.offset + p));
  } else {
    return;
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
  if (mass > 0.0f && md.mass > 0.0f) {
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

// ---- Contacts -----------------------------------------------------------------------------------

namespace {

/// Collects the broad-phase proxies overlapping one kinematic fixture's child shape.
struct OverlapQuery {
  const b2BroadPhase* broadPhase;
  std::vector<const b2FixtureProxy*>* hits;
  bool QueryCallback(int32 proxyId) {
    hits->push_back(static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId)));
    return true;
  }
};

}  // namespace

void PhysicsWorld::Impl::FindKinematicOverlaps() {
  for (auto& [key, state] : pairs) state.overlap = false;
  const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
  std::vector<const b2FixtureProxy*> hits;
  OverlapQuery query{&broadPhase, &hits};
  for (const auto& recPtr : colliders) {
    ColliderRecord& rec = *recPtr;
    if (!rec.host || !rec.host->body || rec.host->body->GetType() != b2_kinematicBody) continue;
    const b2Body* body = rec.host->body;
    for (b2Fixture* f : rec.fixtures) {
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), child);
        hits.clear();
        broadPhase.Query(&query, box);
        for (const b2FixtureProxy* proxy : hits) {
          b2Fixture* g = proxy->fixture;
          const b2Body* other = g->GetBody();
          // Box2D handles pairs with a dynamic body; a kinematic pair is tested from one side.
          if (other == body || other->GetType() == b2_dynamicBody) continue;
          if (!f->IsSensor() && !g->IsSensor()) continue;
          const ColliderRecord& o = *RecordOf(g);
          if (other->GetType() == b2_kinematicBody && o.id < rec.id) continue;
          if (!LayersCollide(rec.layer, o.layer)) continue;
          if (!b2TestOverlap(f->GetShape(), child, g->GetShape(), proxy->childIndex,
                             body->GetTransform(), other->GetTransform()))
            continue;
          PairState& s = pairs[KeyOf(rec, o)];
          s.overlap = true;
        }
      }
    }
  }
}

std::vector<PairKey> PhysicsWorld::Impl::CollectBegun() {
  std::vector<PairKey> begun;
  for (auto it = pairs.begin(); it != pairs.end();) {
    PairState& s = it->second;
    const bool now = s.contacts > 0 || s.overlap;
    if (!s.touching && (now || s.began)) begun.push_back(it->first);
    s.touching = now;
    s.began = false;
    if (!now)
      it = pairs.erase(it);
    else
      ++it;
  }
  return begun;
}

void PhysicsWorld::Impl::Deliver(const std::vector<PairKey>& begun) {
  const auto alive = [this](uint64_t id) -> Collider2D* {
    auto it = colliderById.find(id);
    if (it == colliderById.end()) return nullptr;
    Collider2D* c = it->second->collider;
    return c->isActiveAndEnabled() && !c->gameObject()->destroyed() ? c : nullptr;
  };
  // Callbacks may destroy, disable or create colliders: look both up again for every pair.
  for (const PairKey& key : begun) {
    Collider2D* a = alive(key.first);
    Collider2D* b = alive(key.second);
    if (a && b) engine.DeliverTriggerEnter(*a, *b);
  }
}

void PhysicsWorld::Impl::ForgetPairs(uint64_t id) {
  std::erase_if(pairs, [id](const auto& p) { return p.first.first == id || p.first.second == id; });
}

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : mImpl(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
  Impl& w = *mImpl;
  w.world.SetGravity(b2Vec2(gravity.x, gravity.y));
  if (w.filterChanged) {
    for (auto& rec : w.colliders)
      for (b2Fixture* f : rec->fixtures) f->Refilter();
    w.filterChanged = false;
  }

  // Components marked destroyed take no part in the rest of the frame: forget them now.
  std::vector<Component*> gone;
  for (auto& rec : w.colliders)
    if (rec->collider->destroyed() || rec->collider->gameObject()->destroyed())
      gone.push_back(rec->collider);
  for (auto& rec : w.bodies)
    if (rec->rigidbody->destroyed() || rec->rigidbody->gameObject()->destroyed())
      gone.push_back(rec->rigidbody);
  for (Component* c : gone) Remove(*c);

  // Bring bodies and fixtures up to date with their objects, in registration order.
  for (auto& rec : w.bodies) w.SyncRigidbody(*rec);
  for (auto& rec : w.colliders) w.SyncCollider(*rec);
  for (auto& rec : w.bodies) {
    w.ApplyMass(*rec);
    if (rec->body) {
      rec->stepStart = rec->body->GetPosition();
      rec->stepStartAngle = rec->body->GetAngle();
    }
  }

  // Equal sub-steps of at most kMaxSubstep, so a long frame does not tunnel.
  if (dt > 0.0f) {
    const int n =
        std::clamp(static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-3f)), 1, kMaxSubsteps);
    for (int i = 0; i < n; ++i)
      w.world.Step(dt / static_cast<float>(n), kVelocityIterations, kPositionIterations);
  } else {
    w.world.Step(0.0f, kVelocityIterations, kPositionIterations);  // contacts only
  }

  for (auto& rec : w.bodies) w.WriteBack(*rec);
  w.FindKinematicOverlaps();
  w.Deliver(w.CollectBegun());
}

void PhysicsWorld::Add(Component& component) {
  Impl& w = *mImpl;
  if (auto* c = dynamic_cast<Collider2D*>(&component)) {
    if (w.colliderByComponent.count(c)) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->id = w.nextId++;
    rec->collider = c;
    rec->layer = c->gameObject()->layer();
    w.colliderByComponent[c] = rec.get();
    w.colliderById[rec->id] = rec.get();
    w.colliders.push_back(std::move(rec));
  } else if (auto* rb = dynamic_cast<Rigidbody2D*>(&component)) {
    if (w.bodyByRigidbody.count(rb)) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rigidbody = rb;
    rb->mVelocityDirty = true;
    w.bodyByRigidbody[rb] = rec.get();
    w.bodies.push_back(std::move(rec));
  }
}

void PhysicsWorld::Remove(Component& component) {
  Impl& w = *mImpl;
  if (auto* c = dynamic_cast<Collider2D*>(&component)) {
    auto it = w.colliderByComponent.find(c);
    if (it == w.colliderByComponent.end()) return;
    ColliderRecord* rec = it->second;
    w.DestroyFixtures(*rec);
    w.DestroyOwnBody(*rec);
    w.ForgetPairs(rec->id);
    w.colliderById.erase(rec->id);
    w.colliderByComponent.erase(it);
    std::erase_if(w.colliders, [rec](const auto& p) { return p.get() == rec; });
  } else if (auto* rb = dynamic_cast<Rigidbody2D*>(&component)) {
    auto it = w.bodyByRigidbody.find(rb);
    if (it == w.bodyByRigidbody.end()) return;
    BodyRecord* rec = it->second;
    // Its colliders move to bodies of their own in the next step.
    for (auto& other : w.colliders)
      if (other->host == rec) {
        w.DestroyFixtures(*other);
        other->host = nullptr;
      }
    if (rec->body) w.world.DestroyBody(rec->body);
    w.bodyByRigidbody.erase(it);
    std::erase_if(w.bodies, [rec](const auto& p) { return p.get() == rec; });
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= 32 || b >= 32) return;
  if (mImpl->ignore[a][b] == ignore) return;
  mImpl->ignore[a][b] = mImpl->ignore[b][a] = ignore;
  mImpl->filterChanged = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= 32 || b >= 32) return false;
  return mImpl->ignore[a][b];
}

std::vector<PhysicsShape> PhysicsWorld::GetShapes(const Collider2D& collider) const {
  std::vector<PhysicsShape> out;
  auto it = mImpl->colliderByComponent.find(&collider);
  if (it == mImpl->colliderByComponent.end()) return out;
  const auto world = [](const b2Body* body, b2Vec2 p) {
    const b2Vec2 q = body->GetWorldPoint(p);
    return Vector2{q.x, q.y};
  };
  for (const b2Fixture* f : it->second->fixtures) {
    const b2Body* body = f->GetBody();
    PhysicsShape s;
    s.sensor = f->IsSensor();
    switch (f->GetType()) {
      case b2Shape::e_circle: {
        const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
        s.kind = PhysicsShape::Kind::Circle;
        s.center = world(body, c->m_p);
        s.radius = c->m_radius;
        break;
      }
      case b2Shape::e_polygon: {
        const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int32 i = 0; i < p->m_count; ++i) s.points.push_back(world(body, p->m_vertices[i]));
        break;
      }
      case b2Shape::e_chain: {
        const auto* ch = static_cast<const b2ChainShape*>(f->GetShape());
        s.kind = PhysicsShape::Kind::Chain;
        // A loop repeats its first vertex at the end.
        for (int32 i = 0; i + 1 < ch->m_count; ++i)
          s.points.push_back(world(body, ch->m_vertices[i]));
        break;
      }
      default:
        continue;
    }
    out.push_back(std::move(s));
  }
  return out;
}

// ---- Components -----------------------------------------------------------------------------

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return gameObject()->GetComponentInParent<Rigidbody2D>();
}
void Collider2D::OnEnable() {
  MarkShapeChanged();
  gameObject()->engine().physics().Add(*this);
}
void Collider2D::OnDisable() {
  gameObject()->engine().physics().Remove(*this);
}
void Collider2D::OnDestroy() {
  gameObject()->engine().physics().Remove(*this);
}

template <class T>
void Collider2D::DescribeBase(FieldTable<T>& t) {
  t.Add("isTrigger", &T::isTrigger).Add("offset", &T::offset);
}

void PolygonCollider2D::DescribeFields(FieldTable<PolygonCollider2D>& t) {
  DescribeBase(t);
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
  mVelocityDirty = true;
}
void Rigidbody2D::SetAngularVelocity(float d) {
  mAngularVelocity = d;
  mVelocityDirty = true;
}
void Rigidbody2D::OnEnable() {
  gameObject()->engine().physics().Add(*this);
}
void Rigidbody2D::OnDisable() {
  gameObject()->engine().physics().Remove(*this);
}
void Rigidbody2D::OnDestroy() {
  gameObject()->engine().physics().Remove(*this);
}

/// "dynamic", "kinematic" or "static", or the enum's number (0, 1, 2).
/// Found by argument-dependent lookup from FieldTable::Add, ahead of the generic enum reader.
static void ReadValue(const nlohmann::json& j, RigidbodyType2D& out, ReadContext& ctx) {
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
  const size_t errors = ctx.errors().size();
  ReadValue(j, v, ctx);
  if (ctx.errors().size() != errors) return;
  if (v < 0 || v > 2) return ctx.Error("expected a body type 0, 1 or 2, got " + std::to_string(v));
  out = static_cast<RigidbodyType2D>(v);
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
