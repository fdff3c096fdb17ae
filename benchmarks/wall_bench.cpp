// Ray queries against generated levels of 10, 100 and 1,000 walls: the full walk, the
// accelerated query and Box2D's ray cast over chain loops of the same outlines; and a wall
// rebuild. The levels grow in height with their wall count, so the walls stay as dense as in a
// played level and the series shows how a query's cost grows with the length of a level.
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

constexpr int kPiecesPerWall = 12;
constexpr int kRays = 4096;
// The ball's radius in the queries, and the height of the generated levels per wall.
constexpr float kRadius = 0.08f;
constexpr float kHeightPerWall = 1.5f;
// The wall counts of the generated levels.
constexpr int kWallCounts[] = {10, 100, 1000};

struct Ray {
  Vector2 from;
  Vector2 to;
};

Wall* MakeWall(Engine& engine, std::mt19937& rng, int pieces, float levelHeight) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  GameObject* object = engine.CreateObject("Wall");
  object->SetActive(false);
  object->transform().SetLocalPosition({unit(rng) * 6.0f - 3.0f, unit(rng) * levelHeight, 0.0f});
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

/// A level of `walls` generated walls with rays over its area, and a Box2D world holding every
/// wall's outline as a static chain loop.
class GeneratedLevel {
 public:
  GeneratedLevel(Engine& engine, int walls) {
    const float height = kHeightPerWall * static_cast<float>(walls);
    std::mt19937 rng(2024);
    std::vector<GameObject*> roots;
    for (int i = 0; i < walls; ++i) {
      Wall* wall = MakeWall(engine, rng, kPiecesPerWall, height);
      roots.push_back(wall->gameObject());
      if (const std::vector<WallSegment>* segments = wall->wallSegments())
        mSegments += static_cast<int>(segments->size());
      AddChainLoop(*wall);
    }
    mLevel = engine.CreateObject("Level")->AddComponent<Level>();
    mLevel->LinkRootObjects(roots);

    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float length : {0.05f, 2.0f}) {
      auto& rays = length < 1.0f ? mShortRays : mLongRays;
      for (int i = 0; i < kRays; ++i) {
        const Vector2 from{unit(rng) * 10.0f - 5.0f, unit(rng) * height};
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
    // Box2D refuses chain vertices closer than its linear slop: weld those, as the engine does.
    const float weld = 1.5f * b2_linearSlop;
    for (Vector2 p : outline->points()) {
      const Vector2 w = toWorld.MultiplyPoint(p);
      if (points.empty() || b2Distance(points.back(), b2Vec2(w.x, w.y)) > weld)
        points.emplace_back(w.x, w.y);
    }
    while (points.size() > 3 && b2Distance(points.back(), points.front()) <= weld)
      points.pop_back();
    if (points.size() < 3) return;
    b2BodyDef def;
    def.type = b2_staticBody;
    b2Body* body = mWorld.CreateBody(&def);
    b2ChainShape chain;
    chain.CreateLoop(points.data(), static_cast<int32>(points.size()));
    body->CreateFixture(&chain, 0.0f);
  }

  Level* mLevel = nullptr;
  b2World mWorld{b2Vec2(0.0f, 0.0f)};
  int mSegments = 0;
  std::vector<Ray> mShortRays;
  std::vector<Ray> mLongRays;
};

/// One engine holding every generated level, made at the first ray benchmark.
class GeneratedLevels {
 public:
  GeneratedLevels() : mEngine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    mEngine.log().SetEcho(false, false);
    for (int walls : kWallCounts)
      mLevels.push_back(std::make_unique<GeneratedLevel>(mEngine, walls));
  }
  GeneratedLevel& Get(int walls) {
    for (size_t i = 0; i < std::size(kWallCounts); ++i)
      if (kWallCounts[i] == walls) return *mLevels[i];
    return *mLevels.front();
  }

 private:
  Engine mEngine;
  std::vector<std::unique_ptr<GeneratedLevel>> mLevels;
};

GeneratedLevel& Shared(const benchmark::State& state) {
  static GeneratedLevels levels;
  return levels.Get(static_cast<int>(state.range(0)));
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
  GeneratedLevel& g = Shared(state);
  const std::vector<Ray>& rays = g.rays(state.range(1) != 0);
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
  GeneratedLevel& g = Shared(state);
  const std::vector<Ray>& rays = g.rays(state.range(1) != 0);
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

// walls: the generated level; long 0: short rays (one frame of flight, 0.05 units), 1: long
// rays (2 units).
void RayQueryArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"walls", "long"});
  for (int walls : kWallCounts)
    for (int longRays : {0, 1}) b->Args({walls, longRays});
}
BENCHMARK(BM_RayQueryFullWalk)->Apply(RayQueryArgs);
BENCHMARK(BM_RayQueryAccelerated)->Apply(RayQueryArgs);
BENCHMARK(BM_RayQueryBox2D)->Apply(RayQueryArgs);

void BM_RebuildTwentyPieceWall(benchmark::State& state) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  std::mt19937 rng(7);
  Wall* wall = MakeWall(engine, rng, 20, 10.0f);
  for (auto _ : state) {
    wall->ForceUpdate();
    benchmark::DoNotOptimize(wall->totalLengthInner());
  }
}
BENCHMARK(BM_RebuildTwentyPieceWall);

}  // namespace
