// Ray queries against a generated level of about a hundred walls, full walk against bounding
// boxes against Box2D's ray cast over chain loops of the same outlines; and a wall rebuild.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/game_types.h"
#include "gameplay/level.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "walls/wall.h"
#include "walls/wall_part.h"

namespace {

constexpr int kWalls = 100;
constexpr int kPiecesPerWall = 12;
constexpr int kRays = 4096;
// The ball's radius in the queries, and the height of the generated level.
constexpr float kRadius = 0.08f;
constexpr float kLevelHeight = 150.0f;

struct Ray {
  Vector2 from;
  Vector2 to;
};

Wall* MakeWall(Engine& engine, std::mt19937& rng, int pieces) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  GameObject* object = engine.CreateObject("Wall");
  object->SetActive(false);
  object->transform().SetLocalPosition({unit(rng) * 6.0f - 3.0f, unit(rng) * kLevelHeight, 0.0f});
  for (int i = 0; i < pieces; ++i) {
    auto* part = engine.CreateObject("piece", object)->AddComponent<WallPart>();
    part->curve = i % 2 == 1;
    part->length = 30.0f + unit(rng) * 120.0f;
    part->radius = 40.0f + unit(rng) * 80.0f;
    part->degrees = static_cast<int>(unit(rng) * 90.0f) - 45;
  }
  auto* wall = object->AddComponent<Wall>();
  wall->halfWidth = 8.0f + unit(rng) * 8.0f;
  wall->flipped = unit(rng) < 0.5f;
  wall->startDegree = static_cast<int>(unit(rng) * 360.0f);
  object->SetActive(true);
  wall->ForceUpdate();
  return wall;
}

/// A level of kWalls generated walls with rays over its area, and a Box2D world holding every
/// wall's outline as a static chain loop.
class GeneratedLevel {
 public:
  GeneratedLevel() : mEngine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    mEngine.log().SetEcho(false, false);
    std::mt19937 rng(2024);
    std::vector<GameObject*> roots;
    for (int i = 0; i < kWalls; ++i) {
      Wall* wall = MakeWall(mEngine, rng, kPiecesPerWall);
      roots.push_back(wall->gameObject());
      if (const std::vector<WallSegment>* segments = wall->wallSegments())
        mSegments += static_cast<int>(segments->size());
      AddChainLoop(*wall);
    }
    mLevel = mEngine.CreateObject("Level")->AddComponent<Level>();
    mLevel->LinkRootObjects(roots);

    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float length : {0.05f, 2.0f}) {
      auto& rays = length < 1.0f ? mShortRays : mLongRays;
      for (int i = 0; i < kRays; ++i) {
        const Vector2 from{unit(rng) * 10.0f - 5.0f, unit(rng) * kLevelHeight};
        const float angle = unit(rng) * 6.2831853f;
        rays.push_back({from, from + Vector2{std::cos(angle), std::sin(angle)} * length});
      }
    }
  }

  Level& level() { return *mLevel; }
  b2World& world() { return mWorld; }
  int segments() const { return mSegments; }
  const std::vector<Ray>& rays(bool longRays) const { return longRays ? mLongRays : mShortRays; }

 private:
  void AddChainLoop(const Wall& wall) {
    const auto* outline = wall.GetComponent<PolygonCollider2D>();
    if (!outline) return;
    const Matrix4x4 toWorld = wall.transform().localToWorldMatrix();
    std::vector<b2Vec2> points;
    for (Vector2 p : outline->points()) {
      const Vector2 w = toWorld.MultiplyPoint(p);
      points.emplace_back(w.x, w.y);
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    b2Body* body = mWorld.CreateBody(&def);
    b2ChainShape chain;
    chain.CreateLoop(points.data(), static_cast<int32>(points.size()));
    body->CreateFixture(&chain, 0.0f);
  }

  Engine mEngine;
  Level* mLevel = nullptr;
  b2World mWorld{b2Vec2(0.0f, 0.0f)};
  int mSegments = 0;
  std::vector<Ray> mShortRays;
  std::vector<Ray> mLongRays;
};

GeneratedLevel& Shared() {
  static GeneratedLevel level;
  return level;
}

/// Keeps the closest fixture hit of a Box2D ray cast.
class ClosestHit : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override {
    hit = true;
    closest = fraction;
    return fraction;
  }
  bool hit = false;
  float closest = 1.0f;
};

void RayQuery(benchmark::State& state, bool accelerated) {
  GeneratedLevel& g = Shared();
  const std::vector<Ray>& rays = g.rays(state.range(0) != 0);
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[i++ % rays.size()];
    const WallHit hit = accelerated
                            ? g.level().GetRayIntersection(r.from, r.to, kRadius, kRadius)
                            : g.level().GetRayIntersectionFullWalk(r.from, r.to, kRadius, kRadius);
    hits += hit.hit;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["segments"] = g.segments();
  state.counters["hit_fraction"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}

void BM_RayQueryFullWalk(benchmark::State& state) {
  RayQuery(state, false);
}
void BM_RayQueryAccelerated(benchmark::State& state) {
  RayQuery(state, true);
}

void BM_RayQueryBox2D(benchmark::State& state) {
  GeneratedLevel& g = Shared();
  const std::vector<Ray>& rays = g.rays(state.range(0) != 0);
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[i++ % rays.size()];
    ClosestHit callback;
    g.world().RayCast(&callback, b2Vec2(r.from.x, r.from.y), b2Vec2(r.to.x, r.to.y));
    hits += callback.hit;
    benchmark::DoNotOptimize(callback.closest);
  }
  state.counters["hit_fraction"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}

// Argument 0: short rays (one frame of flight, 0.05 units); 1: long rays (2 units).
BENCHMARK(BM_RayQueryFullWalk)->ArgName("long")->Arg(0)->Arg(1);
BENCHMARK(BM_RayQueryAccelerated)->ArgName("long")->Arg(0)->Arg(1);
BENCHMARK(BM_RayQueryBox2D)->ArgName("long")->Arg(0)->Arg(1);

void BM_RebuildTwentyPieceWall(benchmark::State& state) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  std::mt19937 rng(7);
  Wall* wall = MakeWall(engine, rng, 20);
  for (auto _ : state) {
    wall->ForceUpdate();
    benchmark::DoNotOptimize(wall->totalLengthInner());
  }
}
BENCHMARK(BM_RebuildTwentyPieceWall);

}  // namespace
