#include "platform/physics/physics.h"

#include <limits>

#include "platform/physics/physics_world.h"

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(ObjectHost& engine) : mImpl(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
  Impl& w = *mImpl;
  w.world.SetGravity(b2Vec2(gravity.x, gravity.y));
  if (w.filterChanged) {
    for (auto& rec : w.colliders)
      for (b2Fixture* f : rec->fixtures) f->Refilter();
    w.filterChanged = false;
  }

  // Components marked destroyed take no part in the rest of the frame: forget them now. Every
  // destruction counts in the engine's objects version, so while that is unchanged there is
  // nothing to look for.
  if (w.destroyedScanObjects != w.engine.objectsVersion()) {
    std::vector<Component*> gone;
    for (auto& rec : w.colliders)
      if (rec->collider->destroyed() || rec->collider->gameObject()->destroyed())
        gone.push_back(rec->collider);
    for (auto& rec : w.bodies)
      if (rec->rigidbody->destroyed() || rec->rigidbody->gameObject()->destroyed())
        gone.push_back(rec->rigidbody);
    for (Component* c : gone) Remove(*c);
    w.destroyedScanObjects = w.engine.objectsVersion();
  }
  w.ForgetPairs();

  // Bring bodies and fixtures up to date with their objects, in registration order: every
  // collider after a change of the objects or bodies, otherwise those marked (moved, reshaped,
  // new, or on a body whose type or material changed).
  for (auto& rec : w.bodies) w.SyncRigidbody(*rec);
  std::vector<ColliderRecord*>& syncing = w.syncing;
  syncing.clear();
  if (w.syncedObjects != w.engine.objectsVersion() || w.syncedBodies != w.bodiesVersion) {
    for (auto& rec : w.colliders) syncing.push_back(rec.get());
    w.syncedObjects = w.engine.objectsVersion();
    w.syncedBodies = w.bodiesVersion;
  } else {
    syncing.swap(w.dirty);
    std::sort(syncing.begin(), syncing.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
  }
  for (ColliderRecord* rec : w.dirty) rec->dirty = false;
  w.dirty.clear();
  for (ColliderRecord* rec : syncing) rec->dirty = false;
  for (ColliderRecord* rec : syncing) {
    w.SyncCollider(*rec);
    w.UpdateKinematicListing(*rec);
    // Read the world placement, so that the next change of it is told again; a collider that
    // could not be placed yet (its body waits for a finite pose) tries again next step.
    (void)rec->transform->worldMatrix();
    if (!rec->host || !rec->host->body) Impl::MarkDirty(*rec);
  }
  for (auto& rec : w.bodies) {
    w.ApplyMass(*rec);
    if (rec->body) {
      rec->stepStart = rec->body->GetPosition();
      rec->stepStartAngle = rec->body->GetAngle();
    }
  }

  // Equal sub-steps of at most kMaxSubstep, so a long frame does not tunnel. Without anything
  // for Box2D to move or pair, only its broad phase's list of moved proxies is worked off, as
  // its step would: that makes no contacts (Box2D pairs nothing without a dynamic body).
  if (!w.NeedsBox2DStep()) {
    // Box2D 2.4 lends its contact manager out read-only; the world itself is ours to change.
    const_cast<b2ContactManager&>(w.world.GetContactManager()).FindNewContacts();
  } else if (dt > 0.0f) {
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

// Bodies that colliders own are not looked at: they are static or kinematic and are placed by
// SetTransform, so Box2D has nothing to integrate for them. A kinematic rigid body counts only
// while it has a velocity.
bool PhysicsWorld::Impl::NeedsBox2DStep() const {
  for (const auto& rec : bodies) {
    const b2Body* body = rec->body;
    if (!body || body->GetType() == b2_staticBody) continue;
    if (body->GetType() == b2_dynamicBody) return true;
    const b2Vec2 v = body->GetLinearVelocity();
    if (v.x != 0.0f || v.y != 0.0f || body->GetAngularVelocity() != 0.0f) return true;
  }
  return false;
}

void PhysicsWorld::Add(Component& component) {
  Impl& w = *mImpl;
  if (auto* c = dynamic_cast<Collider2D*>(&component)) {
    if (w.colliderByComponent.count(c)) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->id = w.nextId++;
    rec->collider = c;
    rec->transform = &c->transform();
    rec->layer = c->gameObject()->layer();
    rec->dirtyList = &w.dirty;
    rec->transform->AddListener(rec.get());
    Impl::MarkDirty(*rec);
    w.colliderByComponent[c] = rec.get();
    w.colliderById[rec->id] = rec.get();
    w.colliders.push_back(std::move(rec));
    // A step that syncs every collider, or swaps the marked ones in, then never grows its lists.
    w.syncing.reserve(w.colliders.capacity());
    w.dirty.reserve(w.colliders.capacity());
  } else if (auto* rb = dynamic_cast<Rigidbody2D*>(&component)) {
    if (w.bodyByRigidbody.count(rb)) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rigidbody = rb;
    rb->mVelocityDirty = true;
    w.bodyByRigidbody[rb] = rec.get();
    ++w.bodiesVersion;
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
    w.forgotten.push_back(rec->id);
    w.colliderById.erase(rec->id);
    w.colliderByComponent.erase(it);
    rec->transform->RemoveListener(rec);
    std::erase(w.kinematic, rec);
    std::erase(w.dirty, rec);
    std::erase(w.syncing, rec);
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
    w.staticIndexDirty = true;
    w.bodyByRigidbody.erase(it);
    ++w.bodiesVersion;
    std::erase_if(w.bodies, [rec](const auto& p) { return p.get() == rec; });
  }
}

void PhysicsWorld::ShapeChanged(const Collider2D& collider) {
  auto it = mImpl->colliderByComponent.find(&collider);
  if (it != mImpl->colliderByComponent.end()) Impl::MarkDirty(*it->second);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= 32 || b >= 32) return;
  if (mImpl->ignore[a][b] == ignore) return;
  // Stored both ways round, so the order of the two layers does not matter in a lookup.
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
  const ColliderRecord& rec = *it->second;
  for (const OwnShape& own : rec.ownShapes) {
    const b2Body* body = rec.host->body;
    PhysicsShape s;
    s.sensor = true;
    if (own.isCircle) {
      s.kind = PhysicsShape::Kind::Circle;
      s.center = world(body, own.circle.m_p);
      s.radius = own.circle.m_radius;
    } else {
      for (int32 i = 0; i < own.polygon.m_count; ++i)
        s.points.push_back(world(body, own.polygon.m_vertices[i]));
    }
    out.push_back(std::move(s));
  }
  return out;
}

float PhysicsWorld::LowestStillSolidY() const {
  float lowest = std::numeric_limits<float>::infinity();
  for (const auto& rec : mImpl->colliders)
    for (const b2Fixture* f : rec->fixtures) {
      if (f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody) continue;
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
        lowest = std::min(lowest, f->GetAABB(child).lowerBound.y);  // the broad phase's box
    }
  return lowest;
}
