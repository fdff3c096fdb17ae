// One engine frame of a level-sized physics world: wall outlines as static chains, a goal and
// obstacles as static triggers, the ball moved by its transform, and eight falling pieces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/physics.h"

namespace {

/// A wall strip 0.16 wide along a wavy centre line, `n` points per edge.
std::vector<Vector2> WallOutline(int n) {
  std::vector<Vector2> left, right;
  for (int i = 0; i < n; ++i) {
    const float y = 0.05f * static_cast<float>(i);
    const float x = 0.5f * std::sin(y);
    left.push_back({x - 0.08f, y});
    right.push_back({x + 0.08f, y});
  }
  left.insert(left.end(), right.rbegin(), right.rend());
  return left;
}

void BM_PhysicsFrame(benchmark::State& state) {
  const int walls = static_cast<int>(state.range(0));
  const auto assets = std::filesystem::temp_directory_path() / "innerline-bench-empty";
  std::filesystem::create_directories(assets);
  Engine engine{EngineConfig{assets, {}, {}}};
  for (int w = 0; w < walls; ++w) {
    GameObject* go = engine.CreateObject("Wall " + std::to_string(w));
    go->transform().SetPosition(
        {static_cast<float>(w % 6) * 1.2f - 3.0f, static_cast<float>(w / 6) * 6.0f, 0});
    go->AddComponent<PolygonCollider2D>()->SetPoints(WallOutline(120));
  }
  for (int t = 0; t < 10; ++t) {
    GameObject* go = engine.CreateObject("Obstacle");
    go->transform().SetPosition(
        {0.3f * static_cast<float>(t) - 1.5f, 3.0f * static_cast<float>(t), 0});
    auto* c = go->AddComponent<CircleCollider2D>();
    c->radius = 0.2f;
    c->isTrigger = true;
  }
  GameObject* ball = engine.CreateObject("Ball");
  ball->AddComponent<CircleCollider2D>()->radius = 0.1f;
  for (int i = 0; i < 8; ++i) {
    GameObject* p = engine.CreateObject("Piece");
    p->transform().SetPosition({0.1f * static_cast<float>(i), 4.0f, 0});
    p->AddComponent<CircleCollider2D>()->radius = 0.05f;
    p->AddComponent<Rigidbody2D>()->SetVelocity({std::cos(0.8f * static_cast<float>(i)), 2.0f});
  }
  engine.Frame(1.0f / 60.0f);
  float y = 0.0f;
  for (auto _ : state) {
    y += 0.05f;
    ball->transform().SetPosition({0.5f * std::sin(y), y, 0});
    engine.Frame(1.0f / 60.0f);
  }
}
BENCHMARK(BM_PhysicsFrame)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
