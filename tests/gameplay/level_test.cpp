/*
 * Checks how a level links its walls and goal, places its start module and camera and reloads, and
 * when obstacles appear. Each test edits a JSON scene and then hands it to a PlayField, which
 * loads it and steps the engine frame by frame, so edits have to come before the field is
 * constructed. Corridor's entries are addressed by position: 0 is the level, 1 the right wall, 2
 * the left wall and 3 the goal.
 */
#include "gameplay/level.h"

#include <gtest/gtest.h>

#include "gameplay/obstacle.h"
#include "platform/front_doors.h"
#include "platform/render/render.h"
#include "play_field.h"
#include "support/near.h"

using test::Corridor;
using test::Json;
using test::PlayField;

TEST(Level, LinksEveryWallOfTheSceneOnceInactiveOnesIncluded) {
  Json scene = Corridor();
  Json group = {{"name", "Group"},
                {"active", false},
                {"children", {test::WallObject("Hidden", {2, 5}, {test::Straight(100)})}}};
  scene.push_back(group);
  PlayField f(scene);
  Level* level = f.level();
  ASSERT_TRUE(level->walls().has_value());
  // A copy, so that the comparison after the second link call would notice a changed list.
  const std::vector<Wall*> linked = *level->walls();
  ASSERT_EQ(linked.size(), 3u);
  EXPECT_EQ(linked[0], f.wall("Right"));
  EXPECT_EQ(linked[1], f.wall("Left"));
  EXPECT_EQ(linked[2]->gameObject()->name(), "Hidden");
  // The game manager links a loaded level as well: only the first call counts.
  level->LinkRootObjects({f.object("Left")});
  EXPECT_EQ(*level->walls(), linked);
  // The second call was given a wall and no goal, so a relink would have lost the goal.
  EXPECT_NE(level->goal(), nullptr);
}

TEST(Level, LogsAnErrorUnlessItHasExactlyOneGoal) {
  // The message names the scene file it is about (build index 1 of the play field).
  const std::pair<int, const char*> cases[] = {
      {0, "No goal found in level! (scene level.json)"},
      {1, nullptr},
      {2, "Multiple goals found in level! (scene level.json)"}};
  for (auto [goals, message] : cases) {
    SCOPED_TRACE(goals);
    Json scene = Corridor();
    // Takes out Corridor's own goal, so the loop alone decides the number; two goals stand at y =
    // 10 and 11.
    scene.erase(3);
    for (int i = 0; i < goals; ++i) scene.push_back(test::GoalObject({0, 10.0f + i}));
    PlayField f(scene);
    const std::vector<std::string> errors = f.engine().log().Errors();
    if (message) {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string(message)), 1);
      // With two goals neither is picked: the goal stays null just as with none.
      EXPECT_EQ(f.level()->goal(), nullptr);
    } else {
      // The streamed part is evaluated only when the check fails, so front() is never called on an
      // empty list.
      EXPECT_TRUE(errors.empty()) << errors.front();
      EXPECT_NE(f.level()->goal(), nullptr);
    }
    EXPECT_EQ(f.level()->walls()->size(), 2u) << "the walls stay linked";
  }
}

TEST(Level, ItsIndexCountsFromTheFirstLevelScene) {
  PlayField f(Corridor());
  EXPECT_EQ(f.level()->levelIndex(), 0);  // build index 1, levels start at 1
}

TEST(Level, OnItsOwnItMakesACameraWhenTheSceneHasNone) {
  {
    // Corridor has no camera, so this one was made by the level. The scope ends the first field
    // before the second is built.
    PlayField f(Corridor());
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject()->name(), "Camera");
  }
  Json withCamera = Corridor();
  withCamera.push_back({{"name", "Own Camera"}, {"components", {{{"type", "Camera"}}}}});
  PlayField f(withCamera);
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->gameObject()->name(), "Own Camera");
  // The scene's own camera must be the only one: no fallback named "Camera" is added beside it.
  EXPECT_EQ(f.object("Camera"), nullptr);
}

TEST(Level, PutsTheStartModuleAtTheStartWallsBeginningUnlessItIsADummy) {
  struct Case {
    const char* name;
    bool dummy;
    bool flipped;
  };
  for (const Case c : {Case{"plain", false, false}, Case{"flipped start wall", false, true},
                       Case{"dummy level", true, false}}) {
    SCOPED_TRACE(c.name);
    Json scene = Corridor();
    scene[0]["components"][0]["m_IsDummy"] = c.dummy;
    scene[1]["components"][0]["flipped"] = c.flipped;
    // A start angle other than zero, so that a module left unrotated would fail the check below.
    scene[1]["components"][0]["startDegree"] = 30;
    PlayField f(scene);
    GameObject* module = f.object("StartModule");
    if (c.dummy) {
      EXPECT_EQ(module, nullptr);
      continue;
    }
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->parent(), f.level()->gameObject());
    // The expected place is asked from the wall itself at its beginning, so it follows the flip
    // and the start angle.
    Vector3 expected;
    f.wall("Right")->GetInnerPosition(0.0f, 0.0f, expected);
    EXPECT_TRUE(test::Near(module->transform().position().xy(), expected.xy(), 1e-5f));
    EXPECT_NEAR(module->transform().localRotation(), 30.0f, 1e-3f);
    // A flipped wall mirrors the module through a negative x scale, while its rotation stays 30
    // degrees in both cases.
    EXPECT_FLOAT_EQ(module->transform().localScale().x, c.flipped ? -1.0f : 1.0f);
  }
}

TEST(Level, EscapeReloadsTheLevelSceneWhenItRunsOnItsOwn) {
  PlayField f(Corridor());
  f.Step(30);
  f.Tap();
  f.Step(10);
  // The old ball must have jumped once, so that a count of 0 later tells the reloaded ball from
  // it.
  ASSERT_EQ(f.ball()->numJumps(), 1);
  f.engine().input().BeginFrame();
  f.engine().input().KeyDown(KeyCode::Escape);
  f.engine().Frame(test::kFrame);
  f.engine().input().KeyUp(KeyCode::Escape);
  // A fresh ball on the start wall of the reloaded scene.
  ASSERT_TRUE(f.StepUntil([&] { return f.ball() && f.ball()->numJumps() == 0; }, 30));
  // The wall is looked up again, since a pointer taken before the reload would belong to the old
  // scene.
  EXPECT_EQ(f.ball()->wall, f.wall("Right"));
  EXPECT_EQ(f.ball()->numJumps(), 0);
  EXPECT_EQ(f.engine().scenes().GetActiveScene()->name(), "Level Scene");
}

TEST(Obstacle, WithoutARevealDistanceItIsShownFromTheStart) {
  Json scene = Corridor();
  scene.push_back(test::ObstacleObject("Spikes", {-2, 10}, 0.0f));
  PlayField f(scene);
  // Checked before any step: a reveal distance of 0 means no hiding, not a ball that has to touch
  // the obstacle.
  EXPECT_TRUE(f.object("Spikes")->GetComponent<Obstacle>()->Show());
  EXPECT_TRUE(f.object("Spikes")->GetChild(0)->activeSelf());
}

TEST(Obstacle, AppearsOnTheFirstFrameTheBallComesWithinItsRevealDistanceAndStays) {
  // A start wall 15 units tall; an obstacle at y = 10 with reveal distance 2.
  Json scene = Json::array(
      {test::LevelObject("Tall"),
       test::WallObject("Tall", {1, 0},
                        {test::Straight(500), test::Straight(500), test::Straight(500)}),
       test::GoalObject({0, 20}), test::ObstacleObject("Spikes", {-2, 10}, 2.0f)});
  Json sprite = {{"type", "SpriteRenderer"}};
  // A renderer on the obstacle's own object, so both ways of hiding are covered: the child is
  // inactive and this renderer disabled.
  scene[3]["components"].push_back(sprite);
  PlayField f(scene, {{"moveSpeed", 3.0}});
  GameObject* spikes = f.object("Spikes");
  Obstacle* obstacle = spikes->GetComponent<Obstacle>();
  EXPECT_FALSE(obstacle->Show());
  EXPECT_FALSE(spikes->GetChild(0)->activeSelf());
  EXPECT_FALSE(spikes->GetComponent<SpriteRenderer>()->enabled());
  // The limit is 10 - 2 = 8 in height. Sideways distance does not count: the obstacle stands at x
  // = -2 and the wall at x = 1.
  while (f.ballXY().y <= 8.0f) {
    EXPECT_FALSE(obstacle->Show()) << "at y = " << f.ballXY().y;
    f.Step();
  }
  // The ball, made after the scene's objects, updates after the obstacle: the obstacle sees
  // the ball's new height in the next frame.
  EXPECT_FALSE(obstacle->Show());
  f.Step();
  EXPECT_TRUE(obstacle->Show());
  EXPECT_TRUE(spikes->GetChild(0)->activeSelf());
  EXPECT_TRUE(spikes->GetComponent<SpriteRenderer>()->enabled());
  // Shown stays shown, also once the ball is gone.
  Destroy(f.ball()->gameObject());
  // Gives the obstacle frames without a ball, in which it must neither hide again nor rely on one
  // being there.
  f.Step(3);
  EXPECT_TRUE(obstacle->Show());
}
