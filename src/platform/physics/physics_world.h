// The physics world's inner records, shared by its source files (not part of the platform's
// interface): Box2D bodies and fixtures per component, trigger pairs, and the Box2D callbacks.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/outline.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

constexpr float kMaxSubstep = 1.0f / 60.0f;  // seconds
constexpr int kMaxSubsteps = 20;             // 1/3 s, the longest frame, at 1/60 s
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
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

inline Pose PoseOf(const GameObject& go) {
  return {go.transform().position().xy(), go.transform().rotation()};
}

/// The collider's world matrix seen from a body placed at `pose`.
Affine2 PlacementOnBody(const Collider2D& collider, const Pose& pose);

/// A Box2D body and the object pose it was last synced with.
struct BodyRecord {
  Rigidbody2D* rigidbody = nullptr;  // null: the own body of a collider without a rigid body
  b2Body* body = nullptr;            // owned by the b2World; null until the first step
  Pose pose;                         // the object's pose when last synced
  b2Vec2 stepStart{0.0f, 0.0f};      // body position and angle before the step
  float stepStartAngle = 0.0f;
  RigidbodyType2D appliedType = RigidbodyType2D::Static;
  float appliedMass = -1.0f;
  float appliedFriction = 0.0f;    // the rigid body's friction and bounciness as its colliders
  float appliedBounciness = 0.0f;  // were last told of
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
  bool own = false;  // a trigger on a kinematic body: shapes of the world's own, no fixtures
  float friction = 0.0f;
  float restitution = 0.0f;
  bool Same(const ShapeKey& o) const { return SameButPlacement(o) && placement.Near(o.placement); }
  bool SameButPlacement(const ShapeKey& o) const {
    return version == o.version && radius == o.radius && size == o.size && offset == o.offset &&
           trigger == o.trigger && dynamicBody == o.dynamicBody && own == o.own &&
           friction == o.friction && restitution == o.restitution;
  }
};

/// A shape the world tests itself, in its body's frame: a circle or a convex polygon.
struct OwnShape {
  b2CircleShape circle;
  b2PolygonShape polygon;
  bool isCircle = false;
  const b2Shape& shape() const {
    return isCircle ? static_cast<const b2Shape&>(circle) : static_cast<const b2Shape&>(polygon);
  }
};

/// One collider's record. It listens to the collider's transform: a move marks it for the next
/// step's sync, and a collider nothing has happened to is not visited.
struct ColliderRecord : TransformListener {
  ColliderRecord() = default;
  ColliderRecord(const ColliderRecord&) = delete;
  ColliderRecord& operator=(const ColliderRecord&) = delete;
  void OnWorldPlacementChanged(Transform& /*transform*/) override {
    if (dirty) return;
    dirty = true;
    dirtyList->push_back(this);
  }

  std::vector<ColliderRecord*>* dirtyList = nullptr;  // the world's list of records to sync
  uint64_t id = 0;  // registration serial: orders colliders and names them in contact pairs
  Collider2D* collider = nullptr;
  Transform* transform = nullptr;  // the collider's object's, for its life
  bool dirty = false;              // waits in the world's list of records to sync
  bool kinematicListed = false;    // in the world's list of colliders on kinematic bodies
  // A trigger on a kinematic body has no fixtures: its shapes are tested by the world alone
  // (FindKinematicOverlaps), so that Box2D neither moves its proxies nor pairs it.
  std::vector<OwnShape> ownShapes;
  bool buildOwn = false;             // BuildFixtures makes ownShapes instead of fixtures
  BodyRecord* host = nullptr;        // the body the fixtures are on: own.get() or a rigid body's
  std::unique_ptr<BodyRecord> own;   // the body of a collider without a rigid body
  std::vector<b2Fixture*> fixtures;  // owned by Box2D, on host->body
  bool built = false;
  ShapeKey key;
  int layer = 0;
  // The usable rigid body's record (or none) as of these versions of the engine's objects and
  // components and of the world's bodies: unchanged versions, unchanged answer.
  BodyRecord* usable = nullptr;
  uint64_t usableObjects = ~uint64_t{0};
  uint64_t usableBodies = ~uint64_t{0};
  // The placement on the host last worked out, for this world version of the collider's
  // transform and this pose of the host.
  Affine2 placement;
  uint32_t placementVersion = 0;
  Pose placementPose;
  bool placementKept = false;
  bool placementNearKey = false;  // placement.Near(key.placement), for the kept placement
  // The collider's world version at its last sync, and whether that sync left it up to date
  // (its fixtures match the key it would build now).
  uint32_t syncedVersion = 0;
  bool syncedKept = false;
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
  explicit Impl(ObjectHost& e) : engine(e), world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }

  ObjectHost& engine;  // the engine, as its objects see it
  bool ignore[32][32] = {};
  bool filterChanged = false;
  uint64_t nextId = 1;
  std::vector<std::unique_ptr<ColliderRecord>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyRecord>> bodies;         // rigid bodies, registration order
  std::unordered_map<const Collider2D*, ColliderRecord*> colliderByComponent;
  std::unordered_map<uint64_t, ColliderRecord*> colliderById;
  std::unordered_map<const Rigidbody2D*, BodyRecord*> bodyByRigidbody;
  std::map<PairKey, PairState> pairs;  // ordered: contacts are delivered in id order
  // Ids of colliders removed since the last step; their pairs go in one pass at the next step
  // (ids are never reused, and no pair of a removed collider is read before then).
  std::vector<uint64_t> forgotten;
  uint64_t bodiesVersion = 0;  // counts the rigid bodies' registrations and removals
  // The last object's attachedRigidbody, as of a version of the engine's objects and components.
  struct {
    const GameObject* object = nullptr;
    uint64_t objects = ~uint64_t{0};
    Rigidbody2D* rigidbody = nullptr;
  } attachedOf;
  // The colliders on kinematic bodies, in registration order: the only ones
  // FindKinematicOverlaps tests. Kept up to date by the sync of each record.
  std::vector<ColliderRecord*> kinematic;
  // Records to sync at the next step: those whose transform moved, whose shape or body
  // changed, or that are new. Every record is synced when the engine's objects version or the
  // bodies version changed since the last sync (that is what the records' answers hang on).
  std::vector<ColliderRecord*> dirty;
  std::vector<ColliderRecord*> syncing;  // Step's scratch
  uint64_t syncedObjects = ~uint64_t{0};
  uint64_t syncedBodies = ~uint64_t{0};
  // The children of every fixture on a static body, with their boxes, in a tree of boxes:
  // what FindKinematicOverlaps looks for around a kinematic shape. Rebuilt after a static
  // fixture came, went or moved.
  struct StaticEntry {
    b2AABB box;
    ColliderRecord* rec;
    const b2Fixture* fixture;
    int32 child;
  };
  struct StaticNode {
    b2AABB box;
    uint32_t layers = 0;  // the layers of its entries, bit n for layer n (all for any other)
    int32 left = -1, right = -1;  // children; -1 for a leaf
    int32 first = 0, count = 0;   // a leaf's entries
  };
  std::vector<StaticEntry> staticEntries;
  std::vector<StaticNode> staticNodes;
  std::vector<int32> queryStack;  // QueryStatic's scratch
  bool staticIndexDirty = true;
  // The engine's objects version at the last look for destroyed components: while it is
  // unchanged, nothing has been destroyed since.
  uint64_t destroyedScanObjects = ~uint64_t{0};
  b2World world;  // last member: destroyed first

  static ColliderRecord* RecordOf(const b2Fixture* f) {
    // Box2D 2.4 hands out a fixture's user data through a non-const accessor only.
    return reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
  }
  static PairKey KeyOf(const ColliderRecord& a, const ColliderRecord& b) {
    return a.id < b.id ? PairKey{a.id, b.id} : PairKey{b.id, a.id};
  }
  bool LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= 32 || b >= 32) return true;
    return !ignore[a][b];
  }
  /// Whether each side's triggerLayers takes the other's layer.
  static bool TriggerLayersMeet(const ColliderRecord& a, const ColliderRecord& b) {
    const auto takes = [](const ColliderRecord& self, int layer) {
      return layer < 0 || layer >= 32 || (self.collider->triggerLayers >> layer & 1u) != 0;
    };
    return takes(a, b.layer) && takes(b, a.layer);
  }

  // Box2D callbacks: bookkeeping only, never a body or fixture change.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return LayersCollide(RecordOf(a)->layer, RecordOf(b)->layer);
  }
  void BeginContact(b2Contact* contact) override {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) return;
    if (!TriggerLayersMeet(*RecordOf(a), *RecordOf(b))) return;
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
    engine.log().Error("PHYSICS: collider on \"" + c.gameObject()->name() + "\": " + what +
                       ContentOrigin(*c.gameObject()));
  }

  /// The record of the collider's rigid body when that is active and enabled, else none.
  BodyRecord* UsableBody(ColliderRecord& rec) {
    if (rec.usableObjects == engine.objectsVersion() && rec.usableBodies == bodiesVersion)
      return rec.usable;
    rec.usable = nullptr;
    // Colliders of one object share the answer: k colliders on an object look it up once.
    const GameObject* object = rec.collider->gameObject();
    if (object != attachedOf.object || engine.objectsVersion() != attachedOf.objects)
      attachedOf = {object, engine.objectsVersion(), rec.collider->attachedRigidbody()};
    Rigidbody2D* rb = attachedOf.rigidbody;
    if (rb && rb->isActiveAndEnabled()) {
      auto it = bodyByRigidbody.find(rb);
      if (it != bodyByRigidbody.end()) rec.usable = it->second;
    }
    rec.usableObjects = engine.objectsVersion();
    rec.usableBodies = bodiesVersion;
    return rec.usable;
  }

  static void MarkDirty(ColliderRecord& rec) { rec.OnWorldPlacementChanged(*rec.transform); }
  /// Marks every collider on the body for the next sync (its type or material changed).
  void MarkCollidersDirty(const BodyRecord& body) {
    for (auto& rec : colliders)
      if (rec->host == &body) MarkDirty(*rec);
  }

  void DestroyFixtures(ColliderRecord& rec) {
    if (!rec.fixtures.empty()) staticIndexDirty = true;
    if (rec.host && rec.host->body)
      for (b2Fixture* f : rec.fixtures) rec.host->body->DestroyFixture(f);
    if (rec.host && !rec.fixtures.empty()) rec.host->massDirty = true;
    rec.fixtures.clear();
    rec.ownShapes.clear();
    rec.built = false;
  }

  void DestroyOwnBody(ColliderRecord& rec) {
    if (!rec.own) return;
    if (rec.own->body) {
      world.DestroyBody(rec.own->body);
      staticIndexDirty = true;
    }
    rec.own.reset();
  }

  /// Adds or drops the record in the list of colliders on kinematic bodies, after its sync.
  void UpdateKinematicListing(ColliderRecord& rec) {
    const bool kinematicNow =
        rec.host && rec.host->body && rec.host->body->GetType() == b2_kinematicBody;
    if (kinematicNow == rec.kinematicListed) return;
    rec.kinematicListed = kinematicNow;
    const auto byId = [](const ColliderRecord* a, const ColliderRecord* b) {
      return a->id < b->id;
    };
    if (kinematicNow)
      kinematic.insert(std::upper_bound(kinematic.begin(), kinematic.end(), &rec, byId), &rec);
    else
      std::erase(kinematic, &rec);
  }

  /// Calls fn(shape, sensor) for each shape of the record: its fixtures' or its own.
  template <class Fn>
  static void ForEachShape(const ColliderRecord& rec, Fn&& fn) {
    for (const b2Fixture* f : rec.fixtures) fn(*f->GetShape(), f->IsSensor());
    for (const OwnShape& s : rec.ownShapes) fn(s.shape(), true);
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
  /// Whether the kinematic shape (child `child`, box `box`) overlaps the other shape, by the
  /// tests of Box2D's own sensor contacts; marks the pair's overlap when it does.
  void TestPair(ColliderRecord& rec, const b2Shape& shape, int32 child, const b2AABB& box,
                const b2Transform& xf, bool sensor, ColliderRecord& other,
                const b2Shape& otherShape, int32 otherChild, const b2AABB& otherBox,
                const b2Transform& otherXf, bool otherSensor);
  void BuildStaticIndex();
  int32 BuildStaticNodes(int32 first, int32 count);
  /// Calls fn(entry) for each static entry whose box overlaps `box`, skipping the parts of the
  /// tree without a layer in `layers`.
  template <class Fn>
  void QueryStatic(const b2AABB& box, uint32_t layers, Fn&& fn);
  /// Whether b2World::Step could change anything: a dynamic body, or a body moving by its own
  /// velocity. Without one, Box2D makes no contacts and moves nothing.
  bool NeedsBox2DStep() const;
  std::vector<PairKey> CollectBegun();
  void Deliver(const std::vector<PairKey>& begun);
  /// Drops the pairs of the colliders in `forgotten`.
  void ForgetPairs();
};
