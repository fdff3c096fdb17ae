#include "gameplay/player.h"

#include <gtest/gtest.h>

#include "platform/front_doors.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/services/advert_input.h"
#include "platform/services/services.h"
#include "play_field.h"
#include "session/game_manager_link.h"
#include "support/near.h"

using test::Corridor;
using test::Json;
using test::PlayField;

namespace {

/// Makes `seconds` the engine's simulation step where it steps the game in fixed steps of its
/// own, so that a frame of `seconds` is one update of the ball; elsewhere every frame is one.
template <class E>
void OneUpdatePerFrameOf(E& engine, float seconds) {
  if constexpr (requires { engine.SetSimulationStep(seconds); }) engine.SetSimulationStep(seconds);
}

/// Steps until the ball has left its wall or died.
bool StepUntilFlying(PlayField& f) {
  return f.StepUntil([&] { return !f.ball()->wall || f.ball()->dead(); });
}
/// Steps until the ball is on a wall again or died.
bool StepUntilLandedOrDead(PlayField& f) {
  return f.StepUntil([&] { return f.ball()->wall || f.ball()->dead(); });
}

}  // namespace

TEST(PlayerStart, LevelMakesTheBallOneRadiusAlongTheStartWall) {
  PlayField f(Corridor());
  ASSERT_NE(f.ball(), nullptr);
  EXPECT_EQ(f.ball()->wall, f.wall("Right"));
  EXPECT_FLOAT_EQ(f.ball()->wallPosition, 0.1f);
  EXPECT_TRUE(test::Near(f.ballXY(), {0.8f, 0.1f}, 1e-5f));
  EXPECT_EQ(f.level()->player(), f.ball());
}

TEST(PlayerStart, NothingMovesDuringTheStartDelayWhateverTheInput) {
  PlayField f(Corridor(), {{"startDelay", 0.5}, {"minDistanceBeforeFirstJump", 0.2}});
  f.HoldSpace(true);
  f.Step(28);  // 28 updates of the ball, 0.467 s
  EXPECT_EQ(f.ball()->wall, f.wall("Right"));
  EXPECT_FLOAT_EQ(f.ball()->wallPosition, 0.1f);
  EXPECT_TRUE(test::Near(f.ballXY(), {0.8f, 0.1f}, 1e-6f));
  f.Step(3);
  EXPECT_GT(f.ball()->wallPosition, 0.1f);
  ASSERT_TRUE(StepUntilFlying(f));
  EXPECT_GE(f.ball()->jumpData()[0].wallPosition, 0.2f);
}

// The ball starts on the update whose time reaches the start delay: not before, and not one
// update later when the step times add up to the delay exactly.
TEST(PlayerStart, TheUpdateThatReachesTheDelayExactlyIsTheFirstThatMoves) {
  struct Case {
    float dt, delay;
    int stillUpdates;  // updates that leave the ball where it was put
  } cases[] = {{0.25f, 1.0f, 3}, {0.125f, 0.5f, 3}, {0.0625f, 0.25f, 3}, {0.25f, 0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("steps of " + std::to_string(c.dt) + " s, delay " + std::to_string(c.delay));
    PlayField f(Corridor(), {{"startDelay", c.delay}});
    OneUpdatePerFrameOf(f.engine(), c.dt);
    for (int i = 0; i < c.stillUpdates; ++i) {
      f.Step(1, c.dt);
      ASSERT_FLOAT_EQ(f.ball()->wallPosition, 0.1f) << "moved on update " << i + 1;
    }
    f.Step(1, c.dt);
    EXPECT_GT(f.ball()->wallPosition, 0.1f) << "still on update " << c.stillUpdates + 1;
  }
}

TEST(PlayerMotion, RunsAlongTheWallAtMoveSpeed) {
  PlayField f(Corridor());
  f.Step(60);  // 60 updates of the ball
  EXPECT_NEAR(f.ball()->wallPosition, 1.1f, 1e-4f);
  EXPECT_TRUE(test::Near(f.ballXY(), {0.8f, 1.1f}, 1e-4f));
  EXPECT_TRUE(test::Near(f.ball()->velocity(), {0.0f, 1.0f}, 1e-3f));
}

TEST(PlayerMotion, TakesOffAt45DegreesAndLandsOnTheInnerSideAcross) {
  PlayField f(Corridor());
  f.Step(30);
  f.Tap();
  Player* b = f.ball();
  ASSERT_EQ(b->wall, nullptr);
  EXPECT_TRUE(test::Near(b->direction(), {-0.70710677f, 0.70710677f}, 1e-5f));
  const float takeOff = b->jumpData().at(0).wallPosition;
  ASSERT_TRUE(StepUntilLandedOrDead(f));
  ASSERT_FALSE(b->dead());
  EXPECT_EQ(b->wall, f.wall("Left"));
  // 1.6 across at 45 degrees is 1.6 up; the landing frame then runs one frame along the wall.
  EXPECT_NEAR(b->jumpData().at(1).wallPosition, takeOff + 1.6f, 0.04f);
  EXPECT_NEAR(f.ballXY().x, -0.8f, 1e-4f);
  ASSERT_EQ(b->jumpData().size(), 2u);
  EXPECT_TRUE(b->jumpData()[0].jumpOff);
  EXPECT_TRUE(b->jumpData()[0].triggeredByPlayer);
  EXPECT_FALSE(b->jumpData()[1].jumpOff);
  EXPECT_EQ(b->jumpData()[1].wall.get(), f.wall("Left"));
}

TEST(PlayerMotion, AHeldStationaryTouchLeavesEveryWallInTheFrameOfTheLanding) {
  PlayField f(Corridor());
  f.Step(30);
  f.engine().input().TouchDown(1, {100, 100});
  f.Step();  // began
  ASSERT_EQ(f.ball()->numJumps(), 1);
  // Frames from here on see the touch as stationary.
  ASSERT_TRUE(f.StepUntil([&] { return f.ball()->jumpData().size() >= 3 || f.ball()->dead(); }));
  ASSERT_EQ(f.ball()->jumpData().size(), 3u);
  EXPECT_EQ(f.ball()->wall, nullptr);  // left again in the landing frame
  EXPECT_NEAR(f.ball()->jumpData()[2].wallPosition - f.ball()->jumpData()[1].wallPosition,
              test::kFrame * 1.0f, 1e-5f);
}

TEST(PlayerMotion, AMovingTouchDoesNotJumpButAnyStillTouchAmongSeveralDoes) {
  PlayField f(Corridor());
  f.Step(30);
  InputState& in = f.engine().input();
  in.TouchDown(1, {100, 100});
  in.BeginFrame();
  in.TouchMove(1, {120, 100});
  f.engine().Frame(test::kFrame);
  EXPECT_EQ(f.ball()->numJumps(), 0) << "a moving touch must not jump";
  in.BeginFrame();
  in.TouchMove(1, {140, 100});
  in.TouchDown(2, {300, 300});  // a second finger goes down this frame
  f.engine().Frame(test::kFrame);
  EXPECT_EQ(f.ball()->numJumps(), 1) << "every touch is examined";
}

TEST(PlayerMotion, TheGamepadButtonJumpsLikeSpace) {
  PlayField f(Corridor());
  f.Step(30);
  f.engine().input().KeyDown(KeyCode::JoystickButton0);
  f.engine().Frame(test::kFrame);
  EXPECT_EQ(f.ball()->numJumps(), 1);
}

TEST(PlayerMotion, TheFirstTakeOffIsRefusedBeforeTheFirstJumpDistanceLaterOnesNever) {
  PlayField f(Corridor(), {{"minDistanceBeforeFirstJump", 0.6}});
  f.HoldSpace(true);
  ASSERT_TRUE(StepUntilFlying(f));
  EXPECT_GE(f.ball()->jumpData()[0].wallPosition, 0.6f);
  EXPECT_LT(f.ball()->jumpData()[0].wallPosition, 0.6f + 1.5f * test::kFrame);
  // Later take-offs are never refused: Space still held leaves Left in the landing frame.
  ASSERT_TRUE(f.StepUntil([&] { return f.ball()->jumpData().size() >= 3 || f.ball()->dead(); }));
  EXPECT_EQ(f.ball()->jumpData().size(), 3u);
}

TEST(PlayerMotion, TheWallJustLeftIsIgnoredUntilAFlightFrameHitsNothing) {
  // A U-turn wall: up the right leg, a half circle to the left, down the left leg, whose inner
  // side faces the right leg. The take-off starts on the right leg's inner edge line, which the
  // first flight frame touches; landing back there is refused. Mid-flight frames hit nothing,
  // after which the same wall's left leg is a valid landing.
  Json scene =
      Json::array({test::LevelObject("U"),
                   test::WallObject("U", {1, 0},
                                    {test::Straight(300), test::Arc(100, 45), test::Arc(100, 45),
                                     test::Arc(100, 45), test::Arc(100, 45), test::Straight(300)},
                                    {{"m_WallId", 3}})});
  PlayField f(scene, {{"jumpAngle", 20.0}});
  f.Step(30);
  f.Tap();
  Player* b = f.ball();
  ASSERT_EQ(b->wall, nullptr);
  // The first flight frame's path does touch the wall just left.
  const Vector2 from = f.ballXY();
  const WallHit graze = Wall::GetClosestGlobalRayIntersection(
      from, from + b->direction() * (2.0f * test::kFrame), 0.1f, 0.1f);
  ASSERT_TRUE(graze.hit && graze.wall == f.wall("U"));
  f.Step();
  EXPECT_EQ(b->wall, nullptr) << "landed back on the wall just left";
  ASSERT_TRUE(StepUntilLandedOrDead(f));
  ASSERT_FALSE(b->dead());
  EXPECT_EQ(b->wall, f.wall("U"));
  EXPECT_GT(b->wallPosition, f.wall("U")->totalLengthInner() / 2.0f) << "lands on the left leg";
  EXPECT_EQ(b->GetJumpData().substr(b->GetJumpData().find(',') + 1, 2), "3,");
}

TEST(PlayerMotion, ABouncingWallThrowsTheBallOffInTheLandingFrameWithoutInput) {
  PlayField f(Corridor({{"isBouncing", true}}));
  f.Step(30);
  f.Tap();
  ASSERT_TRUE(f.StepUntil([&] { return f.ball()->jumpData().size() >= 2 || f.ball()->dead(); }));
  Player* b = f.ball();
  ASSERT_EQ(b->jumpData().size(), 3u) << "landing and take-off in one frame";
  EXPECT_EQ(b->wall, nullptr);
  EXPECT_FALSE(b->jumpData()[2].triggeredByPlayer);
  EXPECT_EQ(b->numJumps(), 2);
  // Thrown back to the right at 45 degrees (the flipped wall mirrors the take-off).
  EXPECT_TRUE(test::Near(b->direction(), {0.70710677f, 0.70710677f}, 1e-5f));
}

TEST(PlayerMotion, ABouncingStartWallThrowsEvenBeforeTheFirstJumpDistanceAndTheDelay) {
  Json scene = Corridor();
  scene[1]["components"][0]["isBouncing"] = true;
  PlayField f(scene, {{"startDelay", 0.5}, {"minDistanceBeforeFirstJump", 2.0}});
  f.Step(1);
  Player* b = f.ball();
  EXPECT_EQ(b->numJumps(), 1);
  const Vector2 at = f.ballXY();
  f.Step(10);  // still in the start delay: the flight does not advance
  EXPECT_TRUE(test::Near(f.ballXY(), at, 1e-6f));
  f.Step(30);
  EXPECT_FALSE(test::Near(f.ballXY(), at, 1e-3f));
}

TEST(PlayerMotion, ALoopWallWrapsTheWallPositionInsteadOfEndingIt) {
  // Eight right turns: a closed circle whose inner side is its outside; the ball orbits it.
  std::vector<Json> pieces(8, test::Arc(100, -45));
  Json scene = Json::array(
      {test::LevelObject("Loop"), test::WallObject("Loop", {0, 0}, pieces, {{"isLoop", true}})});
  PlayField f(scene, {{"moveSpeed", 4.0}});
  Wall* loop = f.wall("Loop");
  f.Step(1);
  const float length = loop->totalLengthInner();
  ASSERT_GT(length, 0.0f);
  ASSERT_TRUE(
      f.StepUntil([&] { return f.ball()->wallPosition > 1.5f * length || f.ball()->dead(); }, 600));
  EXPECT_FALSE(f.ball()->dead());
  EXPECT_EQ(f.ball()->wall, loop);
}

TEST(PlayerMotion, AZeroJumpSpeedLeavesTheBallHangingWhereItLeft) {
  PlayField f(Corridor(), {{"jumpSpeed", 0.0}});
  f.Step(30);
  f.Tap();
  const Vector2 at = f.ballXY();
  f.Step(30);
  EXPECT_EQ(f.ball()->wall, nullptr);
  EXPECT_FALSE(f.ball()->dead());
  EXPECT_TRUE(test::Near(f.ballXY(), at, 1e-6f));
}

TEST(PlayerMotion, AFrameOfZeroLengthMovesNothingAndKeepsTheVelocity) {
  PlayField f(Corridor());
  f.Step(30);
  f.Tap();
  f.Step(5);
  const Vector2 at = f.ballXY();
  const Vector2 v = f.ball()->velocity();
  f.Step(1, 0.0f);
  EXPECT_EQ(f.ballXY(), at);
  EXPECT_EQ(f.ball()->velocity(), v);
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

// ---- Deaths ---------------------------------------------------------------------------------

struct DeathCase {
  const char* name;
  Json scene;
  Json ball;
  bool jump;  // take off after half a second
  // Where the ball ends, approximately, and whether it stays where the last frame began.
  Vector2 where;
  float tolerance;
};

class PlayerDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(PlayerDeath, KillsTheBallOnce) {
  const DeathCase& c = GetParam();
  PlayField f(c.scene, c.ball);
  f.Step(30);
  if (c.jump) f.Tap();
  ASSERT_TRUE(f.StepUntil([&] { return f.ball()->dead(); }));
  Player* b = f.ball();
  EXPECT_FALSE(b->won());
  EXPECT_TRUE(test::Near(f.ballXY(), c.where, c.tolerance));
  EXPECT_FALSE(b->GetComponent<SpriteRenderer>()->enabled());
  const Vector2 at = f.ballXY();
  f.Step(10);
  EXPECT_EQ(f.ballXY(), at) << "a dead ball does not move";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, PlayerDeath,
    ::testing::Values(
        // The wall across faces the ball with its outer side: dies before touching it, where
        // the frame began (x just right of -0.8).
        DeathCase{"OuterSide", Corridor({{"flipped", false}}), {}, true, {-0.79f, 2.19f}, 0.05f},
        // Nothing across and a band ending at y = 1.2: dies at the first frame above it.
        DeathCase{"AboveTheBand", test::CorridorNoLeft(1.2f), {}, true, {0.21f, 1.19f}, 0.05f},
        // Nothing across: dies at the left border x = -3, where the frame began.
        DeathCase{"SideBorder", test::CorridorNoLeft(), {}, true, {-2.99f, 4.39f}, 0.05f},
        // No jump: runs past the end of the 4-unit start wall, pinned to its end.
        DeathCase{"PastTheWallsEnd", Corridor(), {{"moveSpeed", 4.0}}, false, {0.8f, 4.0f}, 1e-4f}),
    [](const ::testing::TestParamInfo<DeathCase>& p) { return std::string(p.param.name); });

TEST(PlayerBorders, WithBounceBordersTheBallReappearsAtTheOtherBorderWithItsTrailCleared) {
  PlayField f(test::CorridorNoLeft(), {{"canBounceBorders", true}});
  f.Step(30);
  f.Tap();
  ASSERT_TRUE(f.StepUntil([&] { return f.ballXY().x > 0.9f || f.ball()->dead(); }));
  ASSERT_FALSE(f.ball()->dead());
  EXPECT_FLOAT_EQ(f.ballXY().x, 3.0f);
  // Cleared at the wrap: every point the trail holds now lies at the right border.
  for (const auto& point : f.ball()->GetComponent<TrailRenderer>()->points())
    EXPECT_GT(point.position.x, 2.9f);
  EXPECT_TRUE(test::Near(f.ball()->direction(), {-0.70710677f, 0.70710677f}, 1e-5f));
}

TEST(PlayerLanding, OnTheInnerHalfOfAnEndCapKillsAndOfAStartCapStartsTheRunAtZero) {
  // The path from Right (x = 0.8, y = 0.6, up-left at 45 degrees) passes x = -0.8 at y = 2.2
  // and crosses y = 2.35 at x = -0.95: the inner half of a cap at y = 2.35 of a wall at
  // x = -1, beyond the reach of that wall's inner edge line.
  struct Case {
    const char* name;
    Json wall;
    bool dies;
    bool atEnd;  // landing position is the wall's inner length, else 0
  };
  const Case cases[] = {
      {"end cap of a wall heading down",
       test::WallObject("Left", {-1, 3}, {test::Straight(65)}, {{"startDegree", 180}}), true, true},
      {"start cap of a flipped wall heading up",
       test::WallObject("Left", {-1, 2.35f}, {test::Straight(200)}, {{"flipped", true}}), false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json scene = Corridor();
    scene[2] = c.wall;
    PlayField f(scene);
    f.Step(30);
    f.Tap();
    ASSERT_TRUE(StepUntilLandedOrDead(f));
    Player* b = f.ball();
    ASSERT_EQ(b->jumpData().size(), 2u) << "the landing was recorded";
    EXPECT_EQ(b->jumpData()[1].wall.get(), f.wall("Left"));
    EXPECT_FLOAT_EQ(b->jumpData()[1].wallPosition,
                    c.atEnd ? f.wall("Left")->totalLengthInner() : 0.0f);
    EXPECT_EQ(b->dead(), c.dies);
  }
}

// The same path (it reaches the inner edge line of a wall at x = -1 at y = 2.2), now onto a
// flipped wall heading up that starts a little above that point: the ball touches the inner
// edge line within its radius before the wall's first segment begins. That landing is on the
// wall at 0, and the ball runs on from there.
TEST(PlayerLanding, OnTheInnerEdgeJustBeforeAWallsStartRunsFromZero) {
  for (const float before : {0.02f, 0.05f, 0.09f}) {
    SCOPED_TRACE("the wall starts " + std::to_string(before) + " beyond the touch");
    Json scene = Corridor();
    scene[2] =
        test::WallObject("Left", {-1, 2.2f + before}, {test::Straight(200)}, {{"flipped", true}});
    PlayField f(scene);
    f.Step(30);
    f.Tap();
    ASSERT_TRUE(StepUntilLandedOrDead(f));
    Player* b = f.ball();
    ASSERT_FALSE(b->dead());
    ASSERT_EQ(b->jumpData().size(), 2u) << "the landing was recorded";
    EXPECT_EQ(b->jumpData()[1].wall.get(), f.wall("Left"));
    EXPECT_EQ(b->jumpData()[1].wallPosition, 0.0f);
    f.Step(10);
    EXPECT_FALSE(b->dead());
    EXPECT_EQ(b->wall, f.wall("Left"));
    EXPECT_GT(b->wallPosition, 0.0f);
  }
}

TEST(PlayerDeath, BreaksIntoEightPiecesMovingWithTheBall) {
  PlayField f(test::CorridorNoLeft());
  f.Step(30);
  f.Tap();
  ASSERT_TRUE(f.StepUntil([&] { return f.ball()->dead(); }));
  const Vector2 v = f.ball()->velocity();
  EXPECT_NEAR(v.Magnitude(), 2.0f, 1e-3f);
  const Vector2 centre = f.ballXY();
  std::vector<GameObject*> pieces;
  for (GameObject* root : f.engine().scenes().GetActiveScene()->GetRootGameObjects())
    if (root->name() == "Piece") pieces.push_back(root);
  ASSERT_EQ(pieces.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const Vector2 offset = Player::ksPackedCircles[i] * 0.1f;
    EXPECT_TRUE(test::Near(pieces[i]->transform().position().xy(), centre + offset, 1e-5f));
    // Collider radius 0.5 scaled to 1.25 * 0.1 * r.
    EXPECT_NEAR(pieces[i]->transform().localScale().x,
                0.1f * Player::ksPackedCircleRadius / 0.5f * 1.25f, 1e-6f);
    const Vector2 expected = v + offset.Normalized() * Player::ksDieExtraSpeed;
    EXPECT_TRUE(test::Near(pieces[i]->GetComponent<Rigidbody2D>()->velocity(), expected, 1e-5f));
  }
}

// ---- Jump log -------------------------------------------------------------------------------

TEST(RoundHalfToEven, SendsHalvesToTheEvenNeighbour) {
  const std::pair<float, int> cases[] = {
      {2.5f, 2},       {3.5f, 4},       {-2.5f, -2}, {-3.5f, -4},   {0.5f, 0},       {1.5f, 2},
      {2.4999998f, 2}, {2.5000002f, 3}, {-0.4f, 0},  {150.0f, 150}, {1e10f, INT_MAX}};
  for (auto [value, expected] : cases) EXPECT_EQ(RoundHalfToEven(value), expected) << value;
}

TEST(PlayerJumpLog, IsEmptyWithoutJumpsAndWritesLandingsWithTheirWallIds) {
  PlayField f(Corridor());
  f.Step(1);
  EXPECT_EQ(f.ball()->GetJumpData(), "");
  f.Step(29);
  f.Tap();
  ASSERT_TRUE(StepUntilLandedOrDead(f));
  f.Step(10);
  f.Tap();
  const auto& log = f.ball()->jumpData();
  ASSERT_EQ(log.size(), 3u);
  const std::string expected = std::to_string(RoundHalfToEven(log[0].wallPosition / 0.01f)) +
                               ",8," +
                               std::to_string(RoundHalfToEven(log[1].wallPosition / 0.01f)) + "," +
                               std::to_string(RoundHalfToEven(log[2].wallPosition / 0.01f));
  EXPECT_EQ(f.ball()->GetJumpData(), expected);
}

TEST(PlayerJumpLog, AFreedWallIsLoggedWithTheIdMinusOne) {
  PlayField f(Corridor());
  f.Step(30);
  f.Tap();
  ASSERT_TRUE(StepUntilLandedOrDead(f));
  Player* b = f.ball();
  b->Die();  // a dead ball no longer asks the walls anything
  Destroy(f.wall("Left")->gameObject());
  f.Step();
  EXPECT_EQ(b->GetJumpData().substr(b->GetJumpData().find(',') + 1, 3), "-1,");
}

TEST(PlayerCamera, TheGameCameraFollowsTheBallYOffsetCameraAboveIt) {
  Json scene = Corridor();
  scene.push_back({{"name", "Game Camera"},
                   {"position", {0.5, 0, -10}},
                   {"components", {{{"type", "Camera"}}, {{"type", "GameCamera"}}}}});
  PlayField f(scene, {{"yOffsetCamera", 2.5}});
  f.Step(30);
  const Vector3 camera = f.object("Game Camera")->transform().position();
  EXPECT_FLOAT_EQ(camera.y, f.ballXY().y + 2.5f);
  EXPECT_FLOAT_EQ(camera.x, 0.5f);
  EXPECT_FLOAT_EQ(camera.z, -10.0f);
}

namespace {
// Claims every touch and Space, as a button under the finger would.
struct ClaimEverything : InputHandler {
  void OnInput(InputState& input) override {
    input.ClaimKey(KeyCode::Space);
    for (const Touch& t : input.touches()) input.ClaimTouch(t.fingerId);
  }
};
}  // namespace

TEST(PlayerInput, TouchesAndKeysClaimedInTheInputStepNeverJumpEvenWhenHeld) {
  PlayField f(Corridor());
  f.Step(30);
  ClaimEverything ui;
  f.engine().inputRouter().Add(ui);
  f.engine().input().TouchDown(1, {100, 100});
  f.HoldSpace(true);
  f.Step(20);  // began, then held still: both would jump unclaimed
  EXPECT_EQ(f.ball()->numJumps(), 0);
  f.engine().inputRouter().Remove(ui);
}

TEST(PlayerInput, TheTapThatClosesTheHouseAdvertDoesNotJumpTheNextOneDoes) {
  PlayField f(Corridor());
  f.Step(30);
  double now = 10.0;
  auto ads = std::make_unique<HouseAdService>([&now] { return now; });
  HouseAdService& house = *ads;
  f.engine().services().SetAds(std::move(ads));
  house.Initialize("test", true);
  now += HouseAdService::kLoadSeconds;
  house.Show("video");
  ASSERT_TRUE(house.IsShowing());
  AdvertInput advert(f.engine().services());
  f.engine().inputRouter().Add(advert, AdvertInput::kOrder);

  InputState& in = f.engine().input();
  in.BeginFrame();
  in.TouchDown(1, {100, 100});
  f.engine().Frame(test::kFrame);  // the tap goes down: it closes the advert
  EXPECT_FALSE(house.IsShowing());
  f.Step(3);  // held still: the press stays the advert's
  in.BeginFrame();
  in.TouchUp(1, {100, 100});
  f.engine().Frame(test::kFrame);
  EXPECT_EQ(f.ball()->numJumps(), 0);

  in.BeginFrame();
  in.TouchDown(2, {100, 100});
  f.engine().Frame(test::kFrame);
  EXPECT_EQ(f.ball()->numJumps(), 1);
  f.engine().inputRouter().Remove(advert);
}

namespace {
// A game manager as flow/ will register it: counts the hand-overs, pauses on request.
struct FakeManager : GameManagerLink::Manager {
  bool paused = false;
  int gameOvers = 0;
  int completions = 0;
  bool GamePaused() const override { return paused; }
  void OnGameOver() override { ++gameOvers; }
  void OnLevelCompleted() override { ++completions; }
};
}  // namespace

TEST(PlayerGameManager, ARegisteredManagerPausesTheBallAndReceivesItsDeath) {
  PlayField f(Corridor());
  FakeManager manager;
  GameManagerLink::Register(manager);
  manager.paused = true;
  const Vector2 before = f.ballXY();
  f.Step(30);
  EXPECT_TRUE(test::Near(f.ballXY(), before, 0.0f)) << "a paused game moves nothing";
  manager.paused = false;
  // Without input the ball runs off the end of its 4-unit start wall.
  ASSERT_TRUE(f.StepUntil([&] { return f.ball()->dead(); }, 600));
  EXPECT_EQ(manager.gameOvers, 1);
  GameManagerLink::Unregister(manager);
  EXPECT_FALSE(GameManagerLink::Exists());
}
