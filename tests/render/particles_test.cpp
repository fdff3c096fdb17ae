// The particle emitter: where a particle is at any age (against a step-by-step integration),
// its pool, and its drawing: one batch for a whole burst, drawn where the particles are, with no
// allocation in steady frames while the particles fly.
#include "platform/render/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gl_fixture.h"
#include "platform/backends/gl/gl_renderer.h"
#include "support/allocation_count.h"

namespace {

// ---- Paths and the pool, without drawing ------------------------------------------------------

struct PathCase {
  const char* name;
  Vector2 velocity;
  Vector2 gravity;
  float drag;
};

class ParticlePath : public ::testing::TestWithParam<PathCase> {};

// The closed form the emitter draws from against small explicit steps of v' = g − k·v.
TEST_P(ParticlePath, ClosedFormFollowsTheMotionItDescribes) {
  // No GL context is needed here: the emitter is asked for positions and never drawn, so this
  // engine runs without the drawing fixture.
  const PathCase& c = GetParam();
  Engine engine{EngineConfig{}};
  ParticleEmitter* emitter = engine.CreateObject("Sparks")->AddComponent<ParticleEmitter>();
  emitter->gravity = c.gravity;
  emitter->drag = c.drag;
  ParticleEmitter::Particle p;
  p.origin = {1.0f, -2.0f};
  p.velocity = c.velocity;
  // Doubles keep the rounding of 100000 small additions well below the 1e-3 tolerance, so a
  // mismatch points at the closed form and not at this integration.
  double x[2] = {p.origin.x, p.origin.y}, v[2] = {p.velocity.x, p.velocity.y};
  const double g[2] = {c.gravity.x, c.gravity.y};
  constexpr int kStepsPerSecond = 100000;
  int steps = 0;
  for (int checkAtMs : {50, 200, 600, 1000}) {
    // The step count carries on from one check time to the next, so the motion is integrated once.
    // 50 ms is 5000 steps, and the check at 200 ms adds 15000 more to reach 20000.
    for (; steps < checkAtMs * (kStepsPerSecond / 1000); ++steps)
      for (int k = 0; k < 2; ++k) {
        const double a = g[k] - v[k] * c.drag;
        // The position moves by the old velocity plus half the step's change in it, which is exact
        // under constant acceleration. It must come before the velocity update, or that change
        // would be counted one and a half times. For "Falling", y after one second is -2 + 4 - 4.9
        // = -2.9.
        x[k] += (v[k] + 0.5 * a / kStepsPerSecond) / kStepsPerSecond;
        v[k] += a / kStepsPerSecond;
      }
    const Vector2 drawn = emitter->PositionAt(p, static_cast<float>(checkAtMs) / 1000.0f);
    EXPECT_NEAR(drawn.x, x[0], 1e-3) << "at " << checkAtMs << " ms";
    EXPECT_NEAR(drawn.y, x[1], 1e-3) << "at " << checkAtMs << " ms";
  }
}

// Two cases have zero drag on purpose: the solution of v' = g − k·v has k in a denominator, so k =
// 0 is the edge where it could break down. The names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Motions, ParticlePath,
    ::testing::Values(PathCase{"Straight", {3.0f, 1.0f}, {0.0f, 0.0f}, 0.0f},
                      PathCase{"Falling", {2.0f, 4.0f}, {0.0f, -9.8f}, 0.0f},
                      PathCase{"SlowedByDrag", {-5.0f, 2.0f}, {0.0f, 0.0f}, 4.0f},
                      PathCase{"FallingThroughDrag", {1.0f, 6.0f}, {0.5f, -3.0f}, 2.5f}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

TEST(ParticlePool, AFullPoolReusesItsOldestSlotsAndNeverGrows) {
  Engine engine{EngineConfig{}};
  GameObject* object = engine.CreateObject("Sparks");
  auto* emitter = object->AddComponent<ParticleEmitter>();
  ASSERT_EQ(emitter->particles().size(), 32u);  // the authored default capacity
  // Long enough that no particle of the first burst has died when the second arrives; the pool has
  // to take slots from living particles.
  emitter->lifetime = 10.0f;
  emitter->Emit(20, {0, 0, 0});
  // Moves the clock on, so the two bursts have different birth times and can be told apart below.
  engine.Frame(1.0f / 60.0f);
  const float later = engine.time().time;
  emitter->Emit(20, {5, 0, 0});
  EXPECT_EQ(emitter->particles().size(), 32u);
  int fromLater = 0;
  // 20 + 20 is 8 more than the 32 slots, so 8 particles of the first burst give way. Exact float
  // equality works because the births are compared with the same clock value, read before the
  // burst.
  for (const auto& p : emitter->particles()) fromLater += p.birth == later;
  EXPECT_EQ(fromLater, 20) << "the second burst is whole";
  EXPECT_TRUE(emitter->Live(later + 1.0f));
  emitter->Clear();
  EXPECT_FALSE(emitter->Live(later));
}

TEST(ParticlePool, RunsOutWhenItsLastParticleDies) {
  Engine engine{EngineConfig{}};
  auto* emitter = engine.CreateObject("Sparks")->AddComponent<ParticleEmitter>();
  emitter->lifetime = 0.5f;
  // The checks fit a spread taken as a share of the lifetime: 0.5 s ± 20% ends between 0.4 and 0.6
  // s, and 0.39 and 0.61 lie just outside that range whatever the random draw.
  emitter->lifetimeSpread = 0.2f;
  const float now = engine.time().time;
  emitter->Emit(10, {0, 0, 0});
  EXPECT_TRUE(emitter->Live(now + 0.39f));
  EXPECT_FALSE(emitter->Live(now + 0.61f));
}

// ---- Drawing -------------------------------------------------------------------------------

class ParticleDrawing : public GlTest {
 protected:
  // Sets the spreads to zero and keeps size and colour constant, so a test can work out which
  // pixels a particle covers. Gravity and drag are left as the component has them.
  ParticleEmitter* AddEmitter(int capacity) {
    GameObject* object = engine().CreateObject("Sparks");
    auto* emitter = object->AddComponent<ParticleEmitter>();
    emitter->sprite = engine().assets().GetSprite("Dot");
    emitter->sharedMaterial = engine().assets().GetMaterial("Sprite");
    emitter->capacity = capacity;
    emitter->lifetime = 5.0f;
    emitter->lifetimeSpread = 0.0f;
    emitter->speed = 0.5f;
    emitter->speedSpread = 0.0f;
    emitter->startSize = 0.5f;
    emitter->endSize = 0.5f;
    emitter->sizeSpread = 0.0f;
    emitter->startColor = {1, 1, 1, 1};
    emitter->endColor = {1, 1, 1, 1};
    return emitter;
  }
};

TEST_F(ParticleDrawing, ABurstIsOneBatchDrawnWhereItsParticlesAre) {
  ParticleEmitter* emitter = AddEmitter(8);
  emitter->spread = 0.0f;  // all four thrown to the right, one over the other
  emitter->direction = 0.0f;
  emitter->Emit(4, {-2.0f, 1.0f, 0.0f});
  for (int i = 0; i < 60; ++i) engine().Frame(1.0f / 60.0f);  // one second: half a unit on
  Draw();
  EXPECT_EQ(msBackend->renderer().drawCount(), 1);
  // At size 0.5 the particles reach from x -1.75 to -1.25, which leaves the launch point at -2
  // clear for the next check.
  EXPECT_TRUE(Drawn({-1.5f, 1.0f}));
  EXPECT_FALSE(Drawn({-2.0f, 1.0f})) << "drawn where it was thrown from, not where it is";
  EXPECT_FALSE(Drawn({2.0f, -2.0f}));
}

TEST_F(ParticleDrawing, NothingIsDrawnOnceTheParticlesHaveDied) {
  ParticleEmitter* emitter = AddEmitter(8);
  emitter->lifetime = 0.1f;
  emitter->Emit(8, {0.0f, 0.0f, 0.0f});
  // Twelve frames are 0.2 s, twice the lifetime, so the result does not hang on the exact frame of
  // death.
  for (int i = 0; i < 12; ++i) engine().Frame(1.0f / 60.0f);
  Draw();
  EXPECT_EQ(msBackend->renderer().drawCount(), 0);
}

TEST_F(ParticleDrawing, SteadyFramesWithParticlesFlyingAllocateNothing) {
  ParticleEmitter* emitter = AddEmitter(64);
  // Fills the pool, so the bursts in the counted loop have to overwrite living particles.
  emitter->Emit(64, {0.0f, 0.0f, 0.0f});
  engine().Frame(1.0f / 60.0f);
  msBackend->Render(engine().drawContext());  // first-use growth of the vertex staging
  int allocations = 0;
  {
    test::AllocationCounter counter;
    for (int i = 0; i < 30; ++i) {
      // 30 bursts of 4 are 120 particles, nearly two rounds of the 64 slots. The half second this
      // takes is well inside the 5 s lifetime.
      emitter->Emit(4, {0.1f * static_cast<float>(i), 0.0f, 0.0f});  // the pool wraps
      engine().Frame(1.0f / 60.0f);
      msBackend->Render(engine().drawContext());
    }
    // Read before the counter goes out of scope, and before the assertions below can allocate
    // anything of their own.
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(msBackend->renderer().drawCount(), 1);
}

}  // namespace
