// The ghost of an attempt: replayed from its take-off steps alone, it follows the path the ball
// took, step for step, and it is no ball (no Player, no collider); its record survives the store
// as text and is kept only when it beats the one kept.
#include "gameplay/ghost_ball.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kLevel1 = 1;  // build index of the first level

class Level1 {
 public:
  Level1() : mEngine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes}) {
    mEngine.log().SetEcho(false, false);
    mEngine.scenes().LoadSceneImmediate(kLevel1, LoadSceneMode::Single);
  }
  /// One frame, Space held in it when `space`.
  void Frame(bool space = false) {
    InputState& in = mEngine.input();
    in.BeginFrame();
    if (space)
      in.KeyDown(KeyCode::Space);
    else
      in.KeyUp(KeyCode::Space);
    mEngine.Frame(kDt);
  }
  Engine& engine() { return mEngine; }

 private:
  Engine mEngine;
};

struct Attempt {
  const char* name;
  std::vector<int> presses;  // frames with Space held
};

class GhostReplay : public ::testing::TestWithParam<Attempt> {};

TEST_P(GhostReplay, FollowsThePathOfTheAttemptItCameFrom) {
  // The attempt, its place after every step it moved.
  std::map<int, Vector2> ballPath;
  GhostRecord record;
  {
    Level1 level;
    for (int frame = 1; frame <= 900; ++frame) {
      const std::vector<int>& p = GetParam().presses;
      level.Frame(std::find(p.begin(), p.end(), frame) != p.end());
      const Player* ball = Player::Active();
      ASSERT_TRUE(ball);
      ballPath[ball->steps()] = ball->transform().position().xy();
      if (ball->dead()) break;
    }
    const Player* ball = Player::Active();
    ASSERT_TRUE(ball && ball->dead()) << "the attempt did not end";
    record = GhostRecord::Of(*ball, 0);
  }
  EXPECT_EQ(record.takeOffSteps.size() > 0, !GetParam().presses.empty());

  // Its ghost, beside a ball that nobody plays.
  Level1 level;
  level.Frame();
  const Player* ball = Player::Active();
  ASSERT_TRUE(ball && Level::Active());
  Engine& engine = level.engine();
  GameObject* object =
      engine.Instantiate(*engine.assets().GetPrefab("Ghost"), ball->transform().position(), 0.0f);
  ASSERT_TRUE(object);
  auto* ghost = object->GetComponent<GhostBall>();
  ASSERT_TRUE(ghost);
  EXPECT_FALSE(object->GetComponent<Player>());
  EXPECT_FALSE(object->GetComponent<Collider2D>());
  ghost->Begin(*ball, Level::Active()->startWall(), record);
  int compared = 0;
  for (int frame = 0; frame < 900 && ghost->running(); ++frame) {
    level.Frame();
    if (!ghost->running()) break;
    EXPECT_NE(Player::Active()->gameObject(), object);
    const auto at = ballPath.find(ghost->steps());
    ASSERT_NE(at, ballPath.end()) << "the ghost outlived the attempt, step " << ghost->steps();
    const Vector2 p = object->transform().position().xy();
    EXPECT_EQ(p.x, at->second.x) << "step " << ghost->steps();
    EXPECT_EQ(p.y, at->second.y) << "step " << ghost->steps();
    ++compared;
  }
  EXPECT_FALSE(ghost->running()) << "the ghost goes once its attempt has ended";
  EXPECT_GE(compared, record.steps - 1);
}

INSTANTIATE_TEST_SUITE_P(Attempts, GhostReplay,
                         ::testing::Values(Attempt{"FourJumps", {127, 187, 300, 380}},
                                           Attempt{"OneJump", {127}}, Attempt{"NoJump", {}}),
                         [](const ::testing::TestParamInfo<Attempt>& i) {
                           return std::string(i.param.name);
                         });

TEST(GhostRecord, TextRoundTripsAndBrokenTextIsNoRecord) {
  const GhostRecord win{true, 100, 398, {126, 186, 299, 379}};
  const GhostRecord fall{false, 36, 188, {120}};
  const GhostRecord still{false, 21, 127, {}};
  for (const GhostRecord& r : {win, fall, still}) {
    const std::optional<GhostRecord> back = GhostRecord::FromText(r.ToText());
    ASSERT_TRUE(back) << r.ToText();
    EXPECT_EQ(back->won, r.won);
    EXPECT_EQ(back->height, r.height);
    EXPECT_EQ(back->steps, r.steps);
    EXPECT_EQ(back->takeOffSteps, r.takeOffSteps);
  }
  EXPECT_EQ(win.ToText(), "W:398:126,186,299,379");
  for (const char* broken :
       {"", "X:1:", "H:1:", "H101:5:", "H5:5", "H5::", "H5:10:3,2", "H5:10:11", "H5:10:3,",
        "H5:10:,3", "H5:10:3;4", "H-1:10:", "W:99999999999:", "H5:10:0"})
    EXPECT_FALSE(GhostRecord::FromText(broken)) << broken;
}

TEST(GhostRecord, IsKeptOnlyWhenItBeatsTheOneKept) {
  struct Case {
    const char* kept;  // stored text, "" for none
    GhostRecord attempt;
    bool keeps;
  };
  const Case cases[] = {
      {"", {false, 10, 50, {}}, true},
      {"H20:80:40", {false, 30, 90, {40}}, true},
      {"H20:80:40", {false, 20, 95, {41}}, false},  // as high is not better
      {"H20:80:40", {false, 5, 30, {}}, false},
      {"H90:300:40", {true, 100, 200, {40}}, true},  // a win beats any height
      {"W:400:40", {false, 99, 500, {40}}, false},
      {"W:400:40", {true, 100, 300, {40}}, false},  // the first win stays
      {"not a record", {false, 1, 2, {}}, true},    // a broken one is none
  };
  for (const Case& c : cases) {
    Engine engine{EngineConfig{}};
    Store& store = engine.store();
    if (*c.kept) store.SetString(std::string(GhostRecord::ksKeyPrefix) + "h", c.kept);
    EXPECT_EQ(GhostRecord::Keep(store, "h", c.attempt), c.keeps) << c.kept;
    const std::string now = store.GetString(std::string(GhostRecord::ksKeyPrefix) + "h");
    EXPECT_EQ(now, c.keeps ? c.attempt.ToText() : std::string(c.kept)) << c.kept;
  }
}

}  // namespace
