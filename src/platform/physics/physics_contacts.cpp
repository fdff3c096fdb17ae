#include "platform/physics/physics_world.h"

namespace {

/// The margin by which two shapes' boxes may lie apart and still be tested: far above the
/// rounding of b2TestOverlap (which counts shapes closer than 10 b2_epsilon as overlapping), a
/// millimetre of world units and a relative part of the coordinates of `a`.
float MarginOf(const b2AABB& a) {
  const float scale = std::max({std::fabs(a.lowerBound.x), std::fabs(a.lowerBound.y),
                                std::fabs(a.upperBound.x), std::fabs(a.upperBound.y)});
  return 1e-3f + 1e-5f * scale;
}

/// Whether two shapes' boxes lie apart by more than MarginOf(a): then the shapes cannot overlap.
bool Apart(const b2AABB& a, const b2AABB& b) {
  const float margin = MarginOf(a);
  return a.upperBound.x + margin < b.lowerBound.x || b.upperBound.x + margin < a.lowerBound.x ||
         a.upperBound.y + margin < b.lowerBound.y || b.upperBound.y + margin < a.lowerBound.y;
}

bool BoxesOverlap(const b2AABB& a, const b2AABB& b) {
  return !(a.upperBound.x < b.lowerBound.x || b.upperBound.x < a.lowerBound.x ||
           a.upperBound.y < b.lowerBound.y || b.upperBound.y < a.lowerBound.y);
}

b2AABB Union(const b2AABB& a, const b2AABB& b) {
  b2AABB u;
  u.Combine(a, b);
  return u;
}

constexpr int32 kLeafEntries = 4;

/// A layer's bit in a mask of layers; every bit for a layer outside 0-31 (it meets all).
uint32_t LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? 1u << layer : ~0u;
}

}  // namespace

// ---- The static shapes' tree --------------------------------------------------------------------

void PhysicsWorld::Impl::BuildStaticIndex() {
  staticEntries.clear();
  staticNodes.clear();
  for (auto& rec : colliders) {
    if (!rec->host || !rec->host->body || rec->host->body->GetType() != b2_staticBody) continue;
    const b2Transform& xf = rec->host->body->GetTransform();
    for (const b2Fixture* f : rec->fixtures)
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        StaticEntry e{{}, rec.get(), f, child};
        f->GetShape()->ComputeAABB(&e.box, xf, child);
        staticEntries.push_back(e);
      }
  }
  if (!staticEntries.empty()) BuildStaticNodes(0, static_cast<int32>(staticEntries.size()));
  staticIndexDirty = false;
  // A query holds at most one node per level of the tree: at most 32 splits by layer and one
  // halving per doubling of the entries. Reserved, so that no query allocates.
  queryStack.reserve(128);
}

int32 PhysicsWorld::Impl::BuildStaticNodes(int32 first, int32 count) {
  const auto index = static_cast<int32>(staticNodes.size());
  staticNodes.emplace_back();
  b2AABB box = staticEntries[static_cast<size_t>(first)].box;
  uint32_t layers = 0;
  for (int32 i = first; i < first + count; ++i) {
    const StaticEntry& e = staticEntries[static_cast<size_t>(i)];
    box = Union(box, e.box);
    layers |= LayerBit(e.rec->layer);
  }
  staticNodes[static_cast<size_t>(index)].box = box;
  staticNodes[static_cast<size_t>(index)].layers = layers;
  if (count <= kLeafEntries) {
    staticNodes[static_cast<size_t>(index)].first = first;
    staticNodes[static_cast<size_t>(index)].count = count;
    return index;
  }
  // Otherwise halves by the centres along the longer side of the box.
  const bool alongX = box.upperBound.x - box.lowerBound.x >= box.upperBound.y - box.lowerBound.y;
  const auto centre = [alongX](const StaticEntry& e) {
    return alongX ? e.box.lowerBound.x + e.box.upperBound.x
                  : e.box.lowerBound.y + e.box.upperBound.y;
  };
  const auto begin = staticEntries.begin() + first;
  // Entries of one layer together: the tree then skips whole layers (walls, for the ball).
  if (layers & (layers - 1)) {
    // Split by layer first when the entries have several: the lowest layer bit against the rest.
    const uint32_t low = layers & (~layers + 1);
    const auto mid = std::stable_partition(begin, begin + count, [low](const StaticEntry& e) {
      return LayerBit(e.rec->layer) == low;
    });
    const auto lowCount = static_cast<int32>(mid - begin);
    if (lowCount > 0 && lowCount < count) {
      const int32 lowNode = BuildStaticNodes(first, lowCount);
      const int32 restNode = BuildStaticNodes(first + lowCount, count - lowCount);
      staticNodes[static_cast<size_t>(index)].left = lowNode;
      staticNodes[static_cast<size_t>(index)].right = restNode;
      return index;
    }
  }
  std::nth_element(
      begin, begin + count / 2, begin + count,
      [&](const StaticEntry& a, const StaticEntry& b) { return centre(a) < centre(b); });
  const int32 left = BuildStaticNodes(first, count / 2);
  const int32 right = BuildStaticNodes(first + count / 2, count - count / 2);
  staticNodes[static_cast<size_t>(index)].left = left;
  staticNodes[static_cast<size_t>(index)].right = right;
  return index;
}

template <class Fn>
void PhysicsWorld::Impl::QueryStatic(const b2AABB& box, uint32_t layers, Fn&& fn) {
  if (staticNodes.empty()) return;
  queryStack.clear();
  queryStack.push_back(0);
  while (!queryStack.empty()) {
    const StaticNode& node = staticNodes[static_cast<size_t>(queryStack.back())];
    queryStack.pop_back();
    if (!(node.layers & layers) || !BoxesOverlap(node.box, box)) continue;
    if (node.left < 0) {
      for (int32 i = node.first; i < node.first + node.count; ++i) {
        const StaticEntry& e = staticEntries[static_cast<size_t>(i)];
        if (BoxesOverlap(e.box, box)) fn(e);
      }
      continue;
    }
    queryStack.push_back(node.right);
    queryStack.push_back(node.left);
  }
}

// ---- Contacts -----------------------------------------------------------------------------------

void PhysicsWorld::Impl::TestPair(ColliderRecord& rec, const b2Shape& shape, int32 child,
                                  const b2AABB& box, const b2Transform& xf, bool sensor,
                                  ColliderRecord& other, const b2Shape& otherShape,
                                  int32 otherChild, const b2AABB& otherBox,
                                  const b2Transform& otherXf, bool otherSensor) {
  if (!sensor && !otherSensor) return;
  if (!LayersCollide(rec.layer, other.layer) || !TriggerLayersMeet(rec, other)) return;
  // Shapes whose own boxes lie apart by more than any rounding of the exact test cannot
  // overlap.
  if (Apart(box, otherBox)) return;
  if (!b2TestOverlap(&shape, child, &otherShape, otherChild, xf, otherXf)) return;
  pairs[KeyOf(rec, other)].overlap = true;
}

void PhysicsWorld::Impl::FindKinematicOverlaps() {
  for (auto& [key, state] : pairs) state.overlap = false;
  if (kinematic.empty()) return;
  if (staticIndexDirty) BuildStaticIndex();
  for (size_t i = 0; i < kinematic.size(); ++i) {
    ColliderRecord& rec = *kinematic[i];
    if (!rec.host || !rec.host->body || rec.host->body->GetType() != b2_kinematicBody) continue;
    const b2Body* body = rec.host->body;
    const b2Transform& xf = body->GetTransform();
    const bool own = !rec.ownShapes.empty();
    ForEachShape(rec, [&](const b2Shape& shape, bool sensor) {
      for (int32 child = 0; child < shape.GetChildCount(); ++child) {
        b2AABB box;
        shape.ComputeAABB(&box, xf, child);
        // Static shapes, from the tree.
        b2AABB around = box;
        const float margin = 2.0f * MarginOf(box);
        around.lowerBound -= b2Vec2(margin, margin);
        around.upperBound += b2Vec2(margin, margin);
        QueryStatic(around, rec.collider->triggerLayers, [&](const StaticEntry& e) {
          TestPair(rec, shape, child, box, xf, sensor, *e.rec, *e.fixture->GetShape(), e.child,
                   e.box, e.fixture->GetBody()->GetTransform(), e.fixture->IsSensor());
        });
        // Other kinematic shapes, each pair tested once, from the earlier-registered side.
        for (size_t j = i + 1; j < kinematic.size(); ++j) {
          ColliderRecord& o = *kinematic[j];
          if (!o.host || !o.host->body || o.host->body == body ||
              o.host->body->GetType() != b2_kinematicBody)
            continue;
          const b2Transform& oxf = o.host->body->GetTransform();
          ForEachShape(o, [&](const b2Shape& oshape, bool osensor) {
            for (int32 ochild = 0; ochild < oshape.GetChildCount(); ++ochild) {
              b2AABB obox;
              oshape.ComputeAABB(&obox, oxf, ochild);
              TestPair(rec, shape, child, box, xf, sensor, o, oshape, ochild, obox, oxf, osensor);
            }
          });
        }
        // Box2D pairs fixtures with dynamic bodies; the world's own shapes meet them here.
        if (!own) continue;
        for (const auto& b : bodies) {
          if (!b->body || b->body->GetType() != b2_dynamicBody) continue;
          const b2Transform& bxf = b->body->GetTransform();
          for (const b2Fixture* f = b->body->GetFixtureList(); f; f = f->GetNext()) {
            for (int32 fchild = 0; fchild < f->GetShape()->GetChildCount(); ++fchild) {
              b2AABB fbox;
              f->GetShape()->ComputeAABB(&fbox, bxf, fchild);
              TestPair(rec, shape, child, box, xf, sensor, *RecordOf(f), *f->GetShape(), fchild,
                       fbox, bxf, f->IsSensor());
            }
          }
        }
      }
    });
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
