#include "platform/physics/physics_world.h"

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

/// Whether two shapes' boxes lie apart by more than a margin far above the rounding of
/// b2TestOverlap (which counts shapes closer than 10 b2_epsilon as overlapping): a millimetre
/// of world units and a relative part of the coordinates.
bool Apart(const b2AABB& a, const b2AABB& b) {
  const float scale = std::max({std::fabs(a.lowerBound.x), std::fabs(a.lowerBound.y),
                                std::fabs(a.upperBound.x), std::fabs(a.upperBound.y)});
  const float margin = 1e-3f + 1e-5f * scale;
  return a.upperBound.x + margin < b.lowerBound.x || b.upperBound.x + margin < a.lowerBound.x ||
         a.upperBound.y + margin < b.lowerBound.y || b.upperBound.y + margin < a.lowerBound.y;
}

}  // namespace

void PhysicsWorld::Impl::FindKinematicOverlaps() {
  for (auto& [key, state] : pairs) state.overlap = false;
  const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
  std::vector<const b2FixtureProxy*>& hits = overlapHits;  // kept: no allocation per step
  OverlapQuery query{&broadPhase, &hits};
  for (ColliderRecord* recPtr : kinematic) {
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
          // The broad phase answers by boxes grown for motion; shapes whose own boxes lie
          // apart by more than any rounding of the exact test cannot overlap.
          b2AABB otherBox;
          g->GetShape()->ComputeAABB(&otherBox, other->GetTransform(), proxy->childIndex);
          if (Apart(box, otherBox)) continue;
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

void PhysicsWorld::Impl::ForgetPairs() {
  if (forgotten.empty()) return;
  std::sort(forgotten.begin(), forgotten.end());
  const auto gone = [this](uint64_t id) {
    return std::binary_search(forgotten.begin(), forgotten.end(), id);
  };
  std::erase_if(pairs, [&](const auto& p) { return gone(p.first.first) || gone(p.first.second); });
  forgotten.clear();
}
