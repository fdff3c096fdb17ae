// What the ghost of the best attempt costs per frame, and what a recorded path would: the
// hand-made level 24 with the ball hanging in flight (a full ray query every frame, as in
// gameplay_bench.cpp), alone (0), with a GhostBall replaying by the rules of motion and itself
// hanging in flight, a second ray query every frame (1), and with a ghost that only follows a
// recorded path of places, one per step (2). items_per_second is frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/game_types.h"
#include "gameplay/ghost_ball.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/scene/fields.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kLevel24BuildIndex = 24;

// The alternative to replaying: a place per step, looked up.
class PathFollower : public Component {
 public:
  std::vector<Vector2> path;
  size_t next = 0;
  static void DescribeFields(FieldTable<PathFollower>& /*t*/) {}

 protected:
  void Update() override {
    const Vector2 p = path[next];
    next = (next + 1) % path.size();
    transform().SetPosition({p.x, p.y, 0.0f});
  }
};

void RegisterWithFollower(ComponentRegistry& registry) {
  RegisterGameTypes(registry);
  registry.Register<PathFollower>("PathFollower");
}

void Frame(Engine& engine) {
  engine.input().BeginFrame();
  engine.Frame(kDt);
}

void BM_Level24FrameInFlightWithGhost(benchmark::State& state) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterWithFollower});
  engine.log().SetEcho(false, false);
  engine.scenes().LoadSceneImmediate(kLevel24BuildIndex, LoadSceneMode::Single);
  Frame(engine);
  Player* ball = Player::Active();
  if (!ball || !Level::Active()) {
    state.SkipWithError("no ball");
    return;
  }
  // Both hang in flight: so slow that every frame is a flight frame with a full ray query.
  ball->jumpSpeed = 1e-4f;
  GhostBall* replay = nullptr;
  if (state.range(0) == 1) {
    GameObject* ghost =
        engine.Instantiate(*engine.assets().GetPrefab("Ghost"), ball->transform().position(), 0);
    GhostRecord record{false, 10, 1 << 30, {90}};
    replay = ghost->GetComponent<GhostBall>();
    replay->Begin(*ball, Level::Active()->startWall(), record);
  } else if (state.range(0) == 2) {
    GameObject* ghost = engine.CreateObject("Ghost path");
    auto* follower = ghost->AddComponent<PathFollower>();
    for (int i = 0; i < 3600; ++i) follower->path.push_back({0.001f * static_cast<float>(i), 2.0f});
  }
  for (int i = 0; i < 100; ++i) {
    engine.input().BeginFrame();
    if (i == 85) engine.input().KeyDown(KeyCode::Space);
    engine.Frame(kDt);
  }
  if (ball->wall || ball->dead() || (replay && (replay->wall() || !replay->running()))) {
    state.SkipWithError("the ball or its ghost is not in flight");
    return;
  }
  for (auto _ : state) Frame(engine);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Level24FrameInFlightWithGhost)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
