/*
 * Checks that drawing between fixed steps carries an object on along its last known move. Record
 * stores a model matrix and floats under a step number; Model and Float then take the current
 * value, the last step run and the part of a step gathered since. They extrapolate only if that
 * step and the one before it were both recorded, and otherwise return the current value. The last
 * test runs the same idea through an engine and a render queue.
 */
#include "platform/render/step_motion.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/render/render_queue.h"
#include "support/temp_dir.h"

namespace {

Matrix4x4 At(float x, float y) {
  return Matrix4x4::Translate({x, y, 0.0f});
}

}  // namespace

TEST(StepMotion, CarriesOnOnlyASteadyRecentMove) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> records;  // step, x at its end
    int lastStep;                                // the last step the engine ran
    float ahead;
    float drawnX;
  };
  // The carried place is the last x plus the last move times the part ahead: 0.1 + 0.1 * 0.5 =
  // 0.15. The border jump is 6.6 units in one step; carrying it on would draw the object at 6.6
  // instead of 3.3.
  const Case cases[] = {
      {"on a step: as it is", {{1, 0.0f}, {2, 0.1f}}, 2, 0.0f, 0.1f},
      {"half a step on", {{1, 0.0f}, {2, 0.1f}}, 2, 0.5f, 0.15f},
      {"first record: nothing to carry", {{2, 0.1f}}, 2, 0.5f, 0.1f},
      {"a step missed: no motion known", {{1, 0.0f}, {3, 0.1f}}, 3, 0.5f, 0.1f},
      {"not recorded in the last step", {{1, 0.0f}, {2, 0.1f}}, 3, 0.5f, 0.1f},
      {"a jump across the border", {{1, -3.3f}, {2, 3.3f}}, 2, 0.5f, 3.3f},
      {"standing still", {{1, 0.2f}, {2, 0.2f}}, 2, 0.9f, 0.2f},
  };
  for (const Case& c : cases) {
    StepMotion motion;
    float x = 0.0f;
    for (const auto& [step, at] : c.records) {
      x = at;
      // The same x also serves as the one recorded float; only the matrix is checked here.
      motion.Record(step, At(x, 1.0f), &x, 1);
    }
    const Matrix4x4 drawn = motion.Model(At(x, 1.0f), c.lastStep, c.ahead);
    EXPECT_FLOAT_EQ(drawn.GetTranslation().x, c.drawnX) << c.name;
    EXPECT_FLOAT_EQ(drawn.GetTranslation().y, 1.0f) << c.name;
  }
}

TEST(StepMotion, FloatsCarryOnWhenTheLastTwoStepsAreKnown) {
  StepMotion motion;
  const float reveal[] = {1.0f, 1.5f};
  motion.Record(7, At(0, 0), &reveal[0], 1);
  motion.Record(8, At(0, 0), &reveal[1], 1);
  // The float grew by 0.5 in the last step, so half a step on gives 1.5 + 0.25 = 1.75.
  EXPECT_FLOAT_EQ(motion.Float(0, 1.5f, 8, 0.5f), 1.75f);
  EXPECT_FLOAT_EQ(motion.Float(0, 1.5f, 8, 0.0f), 1.5f);
  EXPECT_FLOAT_EQ(motion.Float(0, 1.5f, 9, 0.5f), 1.5f) << "a step later, nothing recorded";
  EXPECT_FLOAT_EQ(motion.Float(1, 2.0f, 8, 0.5f), 2.0f) << "a float never recorded";
}

namespace {
/// Moves its object 0.1 world units right per step.
class Mover : public Component {
 protected:
  void Update() override {
    const Vector3 p = transform().position();
    transform().SetPosition({p.x + 0.1f, p.y, p.z});
  }
};
}  // namespace

TEST(StepMotion, A120HzDisplayDrawsANewPlaceInEveryFrame) {
  TempDir dir;
  dir.Write("empty.json", R"({"objects": []})");
  Engine engine(EngineConfig{dir.path(), {}, {}});
  engine.SetRecordsDrawnMotion(true);
  engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single);
  GameObject* ball = engine.CreateObject("Ball");
  ball->AddComponent<Mover>();
  auto* sprite = ball->AddComponent<SpriteRenderer>();
  sprite->sprite = std::make_shared<Sprite>();

  RenderQueue queue;
  std::vector<float> drawn;
  // Two frames make one step, so 24 frames are 12 steps and the last frame ends exactly on a step,
  // as the final check needs.
  for (int frame = 0; frame < 24; ++frame) {
    engine.Frame(1.0 / 120.0);
    // The queue is built after the frame, from the engine's own frame number and part of a step,
    // so the drawn place belongs to the time just reached.
    queue.Build(RenderSpace::World, engine.time().frameCount, engine.time().aheadOfStep);
    // The scene file is empty and the ball has the only renderer, so item 0 is the ball.
    ASSERT_EQ(queue.items().size(), 1u);
    drawn.push_back(queue.items()[0].model.GetTranslation().x);
  }
  // From the second step on the motion is known: every frame moves the ball half a step on.
  for (size_t i = 4; i < drawn.size(); ++i)
    EXPECT_NEAR(drawn[i] - drawn[i - 1], 0.05f, 1e-4f) << "frame " << i + 1;
  // Frames that end on a step draw the ball exactly where the step left it.
  EXPECT_FLOAT_EQ(drawn.back(), ball->transform().position().x);
}
