// Death and victory through the physics world's trigger contacts: what they send, what they
// show, and that each attempt has exactly one outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/goal.h"
#include "gameplay/player.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "play_field.h"

using test::Corridor;
using test::Json;
using test::PlayField;
using ::testing::ElementsAre;

namespace {

/// The corridor with something on the flight path of a take-off after half a second: the path
/// from (0.8, 0.6) up-left passes (0, 1.4).
Json CorridorWith(const Json& object) {
  Json scene = Corridor();
  scene.push_back(object);
  return scene;
}

// Replaces the far goal at index 3 instead of appending a second one: PlayField::object returns
// the first match by name, so with two goals the tests would inspect the one at (0, 15).
// components[0] is the Goal component, the collider comes after it.
Json CorridorWithGoalOnThePath() {
  Json scene = Corridor();
  scene[3] = test::GoalObject({0, 1.4f}, 0.2f);
  scene[3]["components"][0]["m_Sparks"] = "prefab:Sparks";
  return scene;
}

std::vector<std::string> EventNames(PlayField& f) {
  std::vector<std::string> names;
  for (const RecordedEvent& e : f.services().analytics->events) names.push_back(e.name);
  return names;
}

/// Takes off after half a second and runs until the attempt is decided.
void PlayToTheEnd(PlayField& f) {
  // 30 frames at 1 unit per second carry the ball from y = 0.1 to about y = 0.6.
  f.Step(30);
  f.Tap();
  // A win also sets dead(), so this wait serves both outcomes. A failed ASSERT here leaves just
  // this helper; the calling test goes on.
  ASSERT_TRUE(f.StepUntil([&] { return f.ball()->dead(); }, 600));
}

}  // namespace

TEST(PlayerOutcome, ADeathSendsLevelFailWithTheJumpLogAndTheRoundedPosition) {
  // With no wall across, the single take-off ends at the left border, x = -3 for a play width of
  // 6.
  PlayField f(test::CorridorNoLeft(), {{"m_DieSfxAudioId", "Die"}, {"m_BounceSfxAudioId", "Hop"}});
  PlayToTheEnd(f);
  Player* b = f.ball();
  ASSERT_THAT(f.services().analytics->events, ::testing::SizeIs(1));
  const RecordedEvent& e = f.services().analytics->events[0];
  EXPECT_EQ(e.name, "level_fail");
  const Vector3 p = b->transform().position();
  // The scene's build index and m_LevelSceneStartIdx are both 1, hence level_index 0. The position
  // counts hundredths of a unit: a death at (-2.99, 4.39) is sent as "-299,439".
  const EventParams expected{{"level_index", 0},
                             {"level_name", "Test Level"},
                             {"level_hash", "test-hash"},
                             {"jumps", b->GetJumpData()},
                             {"position", std::to_string(RoundHalfToEven(p.x / 0.01f)) + "," +
                                              std::to_string(RoundHalfToEven(p.y / 0.01f))}};
  ASSERT_TRUE(e.params.has_value());
  EXPECT_EQ(*e.params, expected) << e.params->ToJson();
  EXPECT_THAT(f.services().sfx->played, ElementsAre("Hop", "Die"));
}

TEST(PlayerOutcome, TouchingAnObstacleKillsAndASecondTouchOrDieSendsNothing) {
  PlayField f(CorridorWith(test::ObstacleObject("Spikes", {0, 1.4f}, 0.0f)));
  PlayToTheEnd(f);
  // The flight meets the box's corner at (0.2, 1.2), and with radius 0.1 the ball touches it near
  // x = 0.27, inside the tolerance.
  EXPECT_NEAR(f.ballXY().x, 0.0f, 0.35f) << "died on the obstacle, not further on";
  f.ball()->Die();
  f.ball()->Win();
  // A dead ball no longer moves, so the second contact is delivered by hand.
  f.engine().DeliverTriggerEnter(*f.ball()->GetComponent<Collider2D>(),
                                 *f.object("Spikes")->GetComponent<Collider2D>());
  // 1.5 s outlasts the one-second wait before a win loads the next scene, so a delayed effect of
  // Win() would show up here.
  f.Step(90);
  EXPECT_THAT(EventNames(f), ElementsAre("level_fail"));
  EXPECT_FALSE(f.ball()->won());
}

TEST(PlayerOutcome, ReachingTheGoalWinsHidesItInSparksAndLoadsTheNextSceneASecondLater) {
  PlayField f(CorridorWithGoalOnThePath(), {{"m_GoalSfxId", "Goal"}});
  PlayToTheEnd(f);
  Player* b = f.ball();
  EXPECT_TRUE(b->won());
  EXPECT_FALSE(b->GetComponent<SpriteRenderer>()->enabled());
  EXPECT_FALSE(f.object("Goal")->activeSelf());
  EXPECT_NE(f.object("Sparks"), nullptr);
  ASSERT_THAT(f.services().analytics->events, ::testing::SizeIs(1));
  const RecordedEvent& e = f.services().analytics->events[0];
  EXPECT_EQ(e.name, "level_complete");
  const EventParams expected{{"level_index", 0},
                             {"level_name", "Test Level"},
                             {"level_hash", "test-hash"},
                             {"jumps", b->GetJumpData()}};
  EXPECT_EQ(*e.params, expected) << e.params->ToJson();
  EXPECT_EQ(b->GetJumpData().find(','), std::string::npos) << "one take-off, no landing";
  EXPECT_THAT(f.services().sfx->played, ::testing::Contains("Goal"));

  // A death after the win changes nothing.
  b->Die();
  EXPECT_THAT(EventNames(f), ElementsAre("level_complete"));

  // The ball lives on for one second; then the scene after the level replaces it.
  f.Step(55);
  // 55 frames are 0.92 s and the next 10 make 1.08 s, which brackets the one-second delay.
  EXPECT_EQ(f.engine().scenes().GetActiveScene()->name(), "Level Scene");
  f.Step(10);
  EXPECT_EQ(f.engine().scenes().GetActiveScene()->name(), "Next");
  EXPECT_EQ(Player::Active(), nullptr);
}

TEST(PlayerOutcome, TheGoalVanishesEvenWhenTheBallIsAlreadyDead) {
  PlayField f(CorridorWithGoalOnThePath());
  // After 5 frames the ball is still low on its start wall, well away from the goal, so the death
  // surely comes first.
  f.Step(5);
  f.ball()->Die();
  f.engine().DeliverTriggerEnter(*f.ball()->GetComponent<Collider2D>(),
                                 *f.object("Goal")->GetComponent<Collider2D>());
  EXPECT_FALSE(f.ball()->won());
  EXPECT_FALSE(f.object("Goal")->activeSelf());
  EXPECT_THAT(EventNames(f), ElementsAre("level_fail"));
  // Reaching a goal that is already gone spawns no further sparks.
  f.object("Goal")->GetComponent<Goal>()->Hide();
  // The expected count of 1 is the spark object from the contact above; a second Hide() that
  // spawned again would make it 2.
  int sparks = 0;
  for (GameObject* root : f.engine().scenes().GetActiveScene()->GetRootGameObjects())
    sparks += root->name() == "Sparks";
  EXPECT_EQ(sparks, 1);
}

TEST(PlayerOutcome, OtherLayersDoNothing) {
  // Same shape and place as the deadly obstacle, with just the layer changed.
  Json wallLayerThing = test::ObstacleObject("Thing", {0, 1.4f}, 0.0f);
  wallLayerThing["layer"] = "Wall";
  PlayField f(CorridorWith(wallLayerThing));
  f.Step(30);
  f.Tap();
  // 30 frames of flight move the ball about 0.7 to the left, to roughly x = 0.1. That is inside
  // the box, which spans -0.2 to 0.2, and well short of the left wall.
  f.Step(30);
  EXPECT_FALSE(f.ball()->dead());
  EXPECT_TRUE(f.services().analytics->events.empty());
}
