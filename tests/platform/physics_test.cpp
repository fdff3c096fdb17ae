/*
 * Runs a real engine frame by frame and checks its 2D physics through the components a game would
 * use: solid bodies, triggers, shape building, callbacks that change the world, repeatability and
 * body types read from scene files. The fixture owns an engine and builds objects whose ContactLog
 * notes the colliders they meet in trigger contacts. A test sets fields or transforms, advances
 * frames, then compares positions, recorded names, GetShapes and the engine's log. Fixture tests
 * that loop over cases share one engine, so they destroy their objects and run one more frame
 * before the next case. The last two tests build engines of their own.
 */
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/temp_dir.h"

namespace {

// One frame at 60 per second. Speeds are in units per second, so 6 units per second moves an
// object 0.1 per frame.
constexpr float kDt = 1.0f / 60.0f;

/// Records the names of the objects whose colliders touched this object's triggers.
class ContactLog : public Component {
 public:
  // Names in the order the contacts were delivered. Repeats are kept, so the size tells how many
  // entries were reported, and not just who was met.
  std::vector<std::string> enters;
  // Optional hook for tests that act during contact delivery; left empty, contacts are just
  // recorded.
  std::function<void(ContactLog&, Collider2D&)> onEnter;

 protected:
  // The name is copied before the hook runs, so a hook that destroys either object cannot lose the
  // record of the contact that triggered it.
  void OnTriggerEnter2D(Collider2D& other) override {
    enters.push_back(other.gameObject()->name());
    if (onEnter) onEnter(*this, other);
  }
};

// Signed area by the shoelace sum: positive for a counter-clockwise outline, negative for a
// clockwise one, which lets tests check winding and size with one number. For {0,0}, {2,0}, {0,1}
// the cross products are 0, 2 and 0, giving 1. The modulo closes the outline from the last point
// to the first; an empty list gives 0.
float Area(const std::vector<Vector2>& pts) {
  float twice = 0.0f;
  for (size_t i = 0; i < pts.size(); ++i)
    twice += Vector2::Cross(pts[i], pts[(i + 1) % pts.size()]);
  return 0.5f * twice;
}

// Counts the lines that contain the fragment, not its occurrences: a line that has it twice adds
// one.
int CountLines(const Log& log, const std::string& fragment) {
  int n = 0;
  for (const LogLine& l : log.lines()) n += l.text.find(fragment) != std::string::npos;
  return n;
}

// GoogleTest constructs this fixture anew for each test, so layer settings, log lines and objects
// do not carry over from one test to another. Within a test they do, which matters to the tests
// that loop over cases.
class Physics : public ::testing::Test {
 protected:
  Physics() { engine.log().SetEcho(false, false); }

  // The ContactLog added here is what Enters relies on. Objects made directly with CreateObject,
  // such as children, lack one unless the test adds it.
  GameObject* Make(const std::string& name, Vector2 at, int layer = 0) {
    GameObject* go = engine.CreateObject(name);
    go->transform().SetPosition(Vector3(at, 0.0f));
    go->SetLayer(layer);
    go->AddComponent<ContactLog>();
    return go;
  }
  // The fields are set before a frame has run with the collider. Once its shape is built, a radius
  // changed by code is followed by MarkShapeChanged, as the circle that grows in a later test
  // does.
  CircleCollider2D* AddCircle(GameObject* go, float radius, bool trigger = false) {
    auto* c = go->AddComponent<CircleCollider2D>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  // The size is the full width and height: a box of height 1 centred at y = -0.5 has its top at y
  // = 0.
  BoxCollider2D* AddBox(GameObject* go, Vector2 size, bool trigger = false) {
    auto* c = go->AddComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  // Returns the body so that callers can set gravityScale, mass or velocity in the same statement.
  Rigidbody2D* AddBody(GameObject* go, RigidbodyType2D type, float bounciness = 0.0f) {
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->bodyType = type;
    rb->bounciness = bounciness;
    return rb;
  }
  /// A cup: a U-shaped concave outline, 4 wide and 3 high, with its inner floor at y = 0.5.
  /// Given clockwise, with a repeated corner and a collinear point, as wall outlines come.
  PolygonCollider2D* AddCup(GameObject* go) {
    auto* p = go->AddComponent<PolygonCollider2D>();
    // Of these ten points the second {2, 3} repeats its neighbour and {0, 0} lies on the straight
    // from {2, 0} to {-2, 0}. Eight corners remain, the count checked after the outline is built.
    p->SetPoints({{-2, 3},
                  {-1.5f, 3},
                  {-1.5f, 0.5f},
                  {1.5f, 0.5f},
                  {1.5f, 3},
                  {2, 3},
                  {2, 3},
                  {2, 0},
                  {0, 0},
                  {-2, 0}});
    return p;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kDt);
  }
  // The object must have a ContactLog, since the lookup is dereferenced unchecked. The result is a
  // reference into that component, so a test can clear the list between phases, but must not hold
  // it once the object is destroyed.
  static std::vector<std::string>& Enters(GameObject* go) {
    return go->GetComponent<ContactLog>()->enters;
  }

  // Declared before the engine because members are constructed in order and the engine's
  // configuration reads dir.path(). Destruction runs the other way, so the engine is gone before
  // its directory.
  TempDir dir;
  Engine engine{EngineConfig{dir.path(), {}, {}}};
};

}  // namespace

// ---- Solid bodies -------------------------------------------------------------------------------

TEST_F(Physics, FallingCirclesComeToRestInsideAConcaveStaticOutline) {
  GameObject* cup = Make("Cup", {0, 0});
  PolygonCollider2D* outline = AddCup(cup);
  std::vector<GameObject*> balls;
  for (int i = 0; i < 3; ++i) {
    // The balls start at {-0.6, 2}, {0, 2.7} and {0.6, 3.4}, clear of each other, as their
    // diameter is 0.5.
    GameObject* b = Make("Ball" + std::to_string(i), {-0.6f + 0.6f * i, 2.0f + 0.7f * i});
    AddCircle(b, 0.25f);
    // The middle ball goes right and the outer two go left, so they drift towards each other and
    // the walls instead of just dropping straight down.
    AddBody(b, RigidbodyType2D::Dynamic, 0.3f)->SetVelocity({i == 1 ? 2.0f : -1.0f, 0});
    balls.push_back(b);
  }
  // Five seconds of simulated time, enough to settle: the speeds below are required to be nearly
  // zero.
  Run(300);

  const std::vector<PhysicsShape> shapes = engine.physics().GetShapes(*outline);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].kind, PhysicsShape::Kind::Chain);
  EXPECT_EQ(shapes[0].points.size(), 8u) << "the repeated and collinear points are dropped";
  EXPECT_GT(Area(shapes[0].points), 0.0f) << "counter-clockwise";
  for (GameObject* b : balls) {
    const Vector3 p = b->transform().position();
    // The inner walls stand at x = -1.5 and 1.5. A ball touching one has its centre 0.25 away, and
    // 0.24 leaves 0.01 for the solver's small overlap.
    EXPECT_GT(p.x, -1.5f + 0.24f) << b->name();
    EXPECT_LT(p.x, 1.5f - 0.24f) << b->name();
    EXPECT_GT(p.y, 0.5f + 0.23f) << b->name() << " sank into the floor";
    // A ball lying on the floor has its centre at 0.75, and one balanced right on top of another
    // would be at 1.25. The limit of 0.975 accepts the first and rejects the second.
    EXPECT_LT(p.y, 0.5f + 0.25f + 0.5f * 0.45f) << b->name() << " is not on the floor";
    EXPECT_LT(b->GetComponent<Rigidbody2D>()->velocity().Magnitude(), 0.05f) << b->name();
  }
  // Starting j after i compares each pair once. Touching balls are 0.5 apart, so 0.48 tolerates a
  // slight overlap but not balls passing through each other.
  for (size_t i = 0; i < balls.size(); ++i)
    for (size_t j = i + 1; j < balls.size(); ++j)
      EXPECT_GT(Vector2::Distance(balls[i]->transform().position().xy(),
                                  balls[j]->transform().position().xy()),
                0.48f)
          << "pieces collide with each other";
}

TEST_F(Physics, WallStripWithACollapsedInnerEdgeHoldsAPiece) {
  // A wall 0.16 wide that turns back on itself around a point: its inner edge is one point
  // repeated for every chord of the turn, and its straights add collinear points.
  constexpr float kWidth = 0.16f;
  std::vector<Vector2> inner, outer;
  for (float y : {-1.0f, -0.5f, 0.0f}) {
    inner.push_back({-kWidth, y});
    outer.push_back({kWidth, y});
  }
  // The outer edge follows a half circle of radius 0.32 around {-0.16, 0}: from {0.16, 0}, j = 6
  // gives the top at {-0.16, 0.32} and j = 12 ends at {-0.48, 0}. Over the same steps the inner
  // edge gets twelve copies of one point, edges of zero length that the shape builder must drop.
  for (int j = 1; j <= 12; ++j) {
    const float a = 3.14159265f * static_cast<float>(j) / 12.0f;
    inner.push_back({0, 0});
    outer.push_back({std::cos(a) * 2 * kWidth - kWidth, std::sin(a) * 2 * kWidth});
  }
  std::vector<Vector2> outline = inner;
  // The outer edge is appended backwards so that the outline runs up one side and returns along
  // the other. Appended forwards, the joining edges would cut across the wall.
  outline.insert(outline.end(), outer.rbegin(), outer.rend());
  GameObject* wall = Make("Wall", {0, 0});
  wall->transform().SetLocalScale({-1, 1, 1});  // flipped, as the layout does
  auto* poly = wall->AddComponent<PolygonCollider2D>();
  poly->SetPoints(outline);
  // The flip puts the top of the turn at {0.16, 0.32} in the world, so the surface below the piece
  // at x = 0.05 lies at a height of about 0.3.
  GameObject* piece = Make("Piece", {0.05f, 1.0f});
  AddCircle(piece, 0.05f);
  AddBody(piece, RigidbodyType2D::Dynamic, 0.3f);
  Run(20);
  const std::vector<PhysicsShape> shapes = engine.physics().GetShapes(*poly);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].kind, PhysicsShape::Kind::Chain);
  EXPECT_EQ(engine.log().Errors().size(), 0u);
  EXPECT_GT(piece->transform().position().y, 0.25f) << "the piece meets the top of the turn";
}

TEST_F(Physics, BouncinessSetsTheRebound) {
  struct Case {
    float bounciness;
    float minPeak, maxPeak;  // height of the centre after the first bounce
  };
  // The ball drops 2.75, from a centre at 3 to one at 0.25 on the floor. Rebound height goes with
  // the square of the bounciness: at 0.8 it is about 0.64 * 2.75 = 1.76, a centre near 2.0, well
  // inside 1.2 to 2.5. At 0 it may not rise at all, and then the peak stays 0, which the first
  // case allows.
  for (const Case& c : {Case{0.0f, 0.0f, 0.3f}, Case{0.8f, 1.2f, 2.5f}}) {
    GameObject* floor = Make("Floor", {0, -0.5f});
    AddBox(floor, {10, 1});
    GameObject* ball = Make("Ball", {0, 3});
    AddCircle(ball, 0.25f);
    Rigidbody2D* rb = AddBody(ball, RigidbodyType2D::Dynamic, c.bounciness);
    float peak = 0.0f;
    bool bounced = false;
    for (int i = 0; i < 240; ++i) {
      engine.Frame(kDt);
      // Heights count only after the ball has moved upwards; otherwise the starting height of 3
      // would be taken as the peak.
      if (rb->velocity().y > 0.1f) bounced = true;
      if (bounced) peak = std::max(peak, ball->transform().position().y);
    }
    EXPECT_GE(peak, c.minPeak) << "bounciness " << c.bounciness;
    EXPECT_LE(peak, c.maxPeak) << "bounciness " << c.bounciness;
    EXPECT_NEAR(ball->transform().position().z, 0.0f, 0.0f) << "z is kept";
    // The next case puts its own floor and ball in the same places, so these have to go first.
    engine.Destroy(floor);
    engine.Destroy(ball);
    Run(1);
  }
}

TEST_F(Physics, ChildColliderRidesItsParentsBodyAndStaysWhenTheBodyGoes) {
  GameObject* parent = Make("Parent", {0, 5});
  Rigidbody2D* rb = AddBody(parent, RigidbodyType2D::Dynamic);
  // The child has a collider but no body of its own, so it is carried by the body found on its
  // parent.
  GameObject* child = engine.CreateObject("Child", parent);
  child->transform().SetLocalPosition({1, 0, 0});
  CircleCollider2D* circle = AddCircle(child, 0.5f);
  Run(30);
  // Kept as the reference height: after the body is destroyed, both the parent and the child's
  // collider must stay here.
  const float fallen = parent->transform().position().y;
  EXPECT_LT(fallen, 4.0f);
  std::vector<PhysicsShape> shapes = engine.physics().GetShapes(*circle);
  ASSERT_EQ(shapes.size(), 1u);
  // GetShapes reports world coordinates, so the centre can be compared with the child's world
  // position directly.
  EXPECT_NEAR(shapes[0].center.x, child->transform().position().x, 1e-4f);
  EXPECT_NEAR(shapes[0].center.y, child->transform().position().y, 1e-4f);

  // Destroys the component alone; the parent object, its child and the child's collider live on.
  engine.Destroy(rb);
  Run(30);
  EXPECT_FLOAT_EQ(parent->transform().position().y, fallen) << "nothing moves it any more";
  shapes = engine.physics().GetShapes(*circle);
  ASSERT_EQ(shapes.size(), 1u) << "the collider lives on a static body of its own";
  EXPECT_NEAR(shapes[0].center.y, fallen, 1e-4f);
}

// ---- Triggers -----------------------------------------------------------------------------------

struct MoverCase {
  // Also becomes the suffix of the test's name, so it must be unique among the cases and made of
  // letters and digits.
  const char* name;
  // When false, type is ignored and byVelocity must be false too, since there is then no body to
  // give a velocity to.
  bool hasBody;
  RigidbodyType2D type;
  bool byVelocity;  // otherwise the test moves the object's transform every frame
};

// Combines the fixture with a parameter, so each way of moving runs as a separate test with a
// fresh engine.
class TriggerEnter : public Physics, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(TriggerEnter, ReportsOncePerEntryAndAgainAfterLeaving) {
  const MoverCase& c = GetParam();
  GameObject* goal = Make("Goal", {5, 0});
  AddBox(goal, {1, 1}, true);
  // The wall spans y from 0.4 to 1.4, overlapping the goal's top at 0.5 but clear of the ball,
  // which reaches up to 0.25 as it passes.
  GameObject* wall = Make("Wall", {5, 0.9f});  // static, overlapping the goal: never reports
  AddBox(wall, {0.2f, 1});
  GameObject* ball = Make("Ball", {0, 0});
  AddCircle(ball, 0.25f);
  Rigidbody2D* rb = nullptr;
  if (c.hasBody) {
    rb = AddBody(ball, c.type);
    // Without gravity a dynamic ball stays on the line y = 0 and moves just as the other movers
    // do.
    rb->gravityScale = 0.0f;
  }
  // Moves the ball for some frames and checks the number of entries so far on both sides. The
  // count accumulates over calls, so expectedAtEnd is a running total, not the entries of this one
  // move.
  const auto move = [&](float vx, int frames, int expectedAtEnd) {
    if (c.byVelocity) rb->SetVelocity({vx, 0});
    for (int i = 0; i < frames; ++i) {
      if (!c.byVelocity) {
        Vector3 p = ball->transform().position();
        ball->transform().SetPosition({p.x + vx * kDt, p.y, p.z});
      }
      engine.Frame(kDt);
      // Checked in each frame, so a trigger that reports again while the ball stays inside fails
      // at the frame where it happens. A failing ASSERT leaves just this lambda, which is why the
      // lambda must return nothing.
      ASSERT_LE(static_cast<int>(Enters(ball).size()), expectedAtEnd) << "frame " << i;
    }
    EXPECT_EQ(static_cast<int>(Enters(ball).size()), expectedAtEnd);
    EXPECT_EQ(static_cast<int>(Enters(goal).size()), expectedAtEnd);
  };
  // At 0.1 per frame the ball gets from x = 0 to 4.5. The goal's edge is at 4.5 and the radius is
  // 0.25, so contact begins near 4.25, a few frames before the end.
  move(6.0f, 45, 1);   // into the goal and stays there for several frames
  // Ends at 6.5, past 5.75 where the ball lets go of the goal. The total stays 1, since leaving is
  // not an entry.
  move(6.0f, 20, 1);   // out the other side
  // Sixty frames back lead to 0.5, so the ball enters at 5.75 from the right and leaves at 4.25:
  // exactly one more entry.
  move(-6.0f, 60, 2);  // back through it
  EXPECT_EQ(Enters(ball), (std::vector<std::string>{"Goal", "Goal"}));
  EXPECT_EQ(Enters(goal), (std::vector<std::string>{"Ball", "Ball"}));
  EXPECT_TRUE(Enters(wall).empty());
}

// The kinematic body appears twice because moving by velocity and moving by transform are
// different ways into the same contact. The lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Movers, TriggerEnter,
    ::testing::Values(MoverCase{"ColliderOnlyMovedByTransform", false, {}, false},
                      MoverCase{"KinematicByVelocity", true, RigidbodyType2D::Kinematic, true},
                      MoverCase{"KinematicMovedByTransform", true, RigidbodyType2D::Kinematic,
                                false},
                      MoverCase{"DynamicByVelocity", true, RigidbodyType2D::Dynamic, true}),
    [](const ::testing::TestParamInfo<MoverCase>& p) { return std::string(p.param.name); });

// The world skips Box2D's step while it has nothing to move or pair (no dynamic body, nothing
// moving by velocity): contacts must come as ever once something does, in the frame it does.
TEST_F(Physics, BodiesArrivingInAWorldAtRestMeetItsTriggersAtOnce) {
  GameObject* goal = Make("Goal", {0, 0});
  AddBox(goal, {1, 1}, true);
  GameObject* probe = Make("Probe", {-5, 0});  // kinematic, moved by its transform
  AddCircle(probe, 0.25f, true);
  AddBody(probe, RigidbodyType2D::Kinematic);
  // The probe creeps from -5 to -3.81, well short of the goal's edge at -0.5, so for two seconds
  // there is motion by transform but nothing to report.
  for (int i = 0; i < 120; ++i) {
    probe->transform().SetPosition({-5.0f + 0.01f * static_cast<float>(i), 0, 0});
    engine.Frame(kDt);
  }
  EXPECT_TRUE(Enters(goal).empty());

  // A dynamic body dropped onto the goal is reported in its first frame, and one set moving by
  // velocity on a kinematic body in the frame it gets there.
  GameObject* piece = Make("Piece", {0.2f, 0.2f});
  AddCircle(piece, 0.1f);
  AddBody(piece, RigidbodyType2D::Dynamic);
  engine.Frame(kDt);
  // The piece starts inside the goal, so the single frame that has run must both find and deliver
  // the contact.
  EXPECT_EQ(Enters(goal), (std::vector<std::string>{"Piece"}));
  EXPECT_LT(piece->transform().position().y, 0.2f) << "it falls";
  engine.Destroy(piece);
  engine.Frame(kDt);

  Rigidbody2D* probeBody = probe->GetComponent<Rigidbody2D>();
  // Half a unit per frame from -3.81: contact begins at a centre of -0.75, which takes 7 frames.
  probeBody->SetVelocity({30, 0});  // reaches the goal's edge within 10 frames
  int frames = 0;
  // The limit of 20 frames makes a missed contact fail the check below instead of looping forever.
  // The target is 2 because the piece's entry is still in the list.
  while (Enters(goal).size() < 2 && frames < 20) {
    engine.Frame(kDt);
    ++frames;
  }
  EXPECT_EQ(Enters(goal), (std::vector<std::string>{"Piece", "Probe"}));
  EXPECT_GT(probe->transform().position().x, -4.0f) << "moved by its velocity";
}

// Which body a collider rides is looked up again only after the objects change: disabling,
// enabling, adding and reparenting must each be seen by the next step.
TEST_F(Physics, CollidersFollowTheirRigidBodyThroughChanges) {
  GameObject* holder = Make("Holder", {0, 10});
  Rigidbody2D* rb = AddBody(holder, RigidbodyType2D::Dynamic);
  GameObject* rider = Make("Rider", {3, 10});
  CircleCollider2D* circle = AddCircle(rider, 0.5f);
  // Gives NaN unless the collider has exactly one shape. Comparisons with NaN are false, so a lost
  // or doubled shape fails the expectations that use this, without reading past an empty list.
  const auto centreY = [&] {
    const std::vector<PhysicsShape> shapes = engine.physics().GetShapes(*circle);
    return shapes.size() == 1 ? shapes[0].center.y : std::numeric_limits<float>::quiet_NaN();
  };
  Run(10);
  EXPECT_FLOAT_EQ(centreY(), 10.0f) << "on a static body of its own";

  rider->SetParent(holder, true);
  Run(20);
  EXPECT_LT(centreY(), 9.9f) << "rides the falling body";
  EXPECT_NEAR(centreY(), rider->transform().position().y, 1e-4f);

  rb->SetEnabled(false);
  // One frame for the disabling to be seen before the height is taken; the next 20 frames must
  // then leave it unchanged.
  Run(1);
  const float held = centreY();
  Run(20);
  EXPECT_FLOAT_EQ(centreY(), held) << "a disabled body carries nothing";

  rb->SetEnabled(true);
  Run(20);
  EXPECT_LT(centreY(), held - 0.1f) << "rides it again";

  rider->SetParent(nullptr, true);
  GameObject* second = Make("Second", {10, 10});
  Rigidbody2D* own = AddBody(rider, RigidbodyType2D::Dynamic);
  // Negative gravity makes this body rise while the holder falls, so the direction of movement
  // tells which of the two carries the collider.
  own->gravityScale = -1.0f;  // rises
  (void)second;
  const float before = centreY();
  Run(20);
  EXPECT_GT(centreY(), before) << "a body added to its own object takes it over";
}

TEST_F(Physics, IgnoredLayersNeitherCollideNorReport) {
  constexpr int kBall = 3, kGoal = 5, kFloor = 6;
  engine.physics().IgnoreLayerCollision(kBall, kGoal);
  // Asked with the layers the other way round from the call above: the setting belongs to the
  // pair, not to an order.
  EXPECT_TRUE(engine.physics().GetIgnoreLayerCollision(kGoal, kBall));
  GameObject* goal = Make("Goal", {0, 0}, kGoal);
  AddBox(goal, {1, 1}, true);
  GameObject* kinematic = Make("Kinematic", {0, 0}, kBall);
  AddCircle(kinematic, 0.25f);
  AddBody(kinematic, RigidbodyType2D::Kinematic);
  GameObject* dynamic = Make("Dynamic", {0, 0}, kBall);
  AddCircle(dynamic, 0.25f);
  AddBody(dynamic, RigidbodyType2D::Dynamic)->gravityScale = 0.0f;
  // The control case: it overlaps the goal just as the two ignored objects do, so an empty list
  // could not pass for success.
  GameObject* other = Make("Other", {0, 0}, 0);  // a layer that still meets the goal
  AddCircle(other, 0.25f);
  AddBody(other, RigidbodyType2D::Kinematic);
  Run(5);
  EXPECT_EQ(Enters(goal), (std::vector<std::string>{"Other"}));

  // A circle resting on a floor falls through once their layers stop colliding.
  GameObject* floor = Make("Floor", {20, -0.5f}, kFloor);
  AddBox(floor, {4, 1});
  GameObject* ball = Make("Ball", {20, 1}, kBall);
  AddCircle(ball, 0.25f);
  AddBody(ball, RigidbodyType2D::Dynamic);
  // The ball has landed by now: the floor's top is at 0, so its centre rests at the radius, 0.25.
  Run(90);
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.03f);
  // Ball and floor are already touching, so the new setting must also end an existing contact and
  // not just prevent new ones.
  engine.physics().IgnoreLayerCollision(kBall, kFloor);
  Run(30);
  EXPECT_LT(ball->transform().position().y, -1.0f);
}

// A trigger's triggerLayers choose whom it meets, on either side of a pair and whoever finds
// the pair (the world's own test for kinematic triggers, Box2D for dynamic bodies).
TEST_F(Physics, TriggerLayersChooseWhomATriggerMeets) {
  constexpr int kObstacle = 4, kWall = 5;
  struct Case {
    const char* name;
    RigidbodyType2D probeType;
    // Both sides are tested because a pair needs the consent of both masks: either one alone can
    // refuse it.
    bool maskOnProbe;  // else on the static colliders
  };
  const Case cases[] = {
      {"kinematic trigger's own mask", RigidbodyType2D::Kinematic, true},
      {"static colliders' masks, kinematic trigger", RigidbodyType2D::Kinematic, false},
      {"dynamic trigger's own mask", RigidbodyType2D::Dynamic, true},
      {"static colliders' masks, dynamic trigger", RigidbodyType2D::Dynamic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* obstacle = Make("Obstacle", {0, 0}, kObstacle);
    BoxCollider2D* obstacleBox = AddBox(obstacle, {1, 1}, true);
    GameObject* wall = Make("Wall", {0, 0.5f}, kWall);
    BoxCollider2D* wallBox = AddBox(wall, {3, 0.2f});
    // The circle reaches from y = 0.05 to 0.55, overlapping the obstacle, whose top is at 0.5, and
    // the wall, which starts at 0.4. Only the masks can then keep the wall out.
    GameObject* probe = Make("Probe", {0, 0.3f});
    CircleCollider2D* probeCircle = AddCircle(probe, 0.25f, true);
    AddBody(probe, c.probeType)->gravityScale = 0.0f;
    if (c.maskOnProbe) {
      probeCircle->triggerLayers = 1u << kObstacle;
    } else {
      obstacleBox->triggerLayers = 1u;  // layer 0, the probe's
      // The wall is solid, yet its mask still counts when a trigger meets it: it admits the
      // obstacle's layer and so refuses the probe on layer 0.
      wallBox->triggerLayers = 1u << kObstacle;
    }
    Run(3);
    EXPECT_EQ(Enters(probe), (std::vector<std::string>{"Obstacle"}));
    EXPECT_TRUE(Enters(wall).empty());
    for (GameObject* g : {obstacle, wall, probe}) engine.Destroy(g);
    Run(1);
  }
}

// Many static triggers on several layers, and a kinematic trigger taking two of them that
// passes through one row: it meets exactly the boxes of that row on its layers, in order, as
// the world's tree of static shapes must find them among all the others.
TEST_F(Physics, AKinematicTriggerMeetsTheStaticShapesOnItsWayAmongMany) {
  constexpr int kRows = 12, kColumns = 40;
  std::vector<std::string> expected;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      // Layers 1, 2 and 3 repeat along the grid. Row 5 starts at index 200, and 200 % 3 = 2, so
      // its columns 0, 1 and 2 are on layers 3, 1 and 2; the third is left out of the expected
      // list.
      const int layer = 1 + (row * kColumns + column) % 3;
      const std::string name = std::to_string(row) + ":" + std::to_string(column);
      GameObject* go = Make(name, {static_cast<float>(column), static_cast<float>(row)}, layer);
      if (column % 2 == 0) {
        AddBox(go, {0.5f, 0.5f}, true);
      } else {
        AddCircle(go, 0.25f);  // solid: a trigger meets solid shapes too
      }
      if (row == 5 && layer != 2) expected.push_back(name);
    }
  GameObject* probe = Make("Probe", {-2, 5});
  CircleCollider2D* circle = AddCircle(probe, 0.2f, true);
  // Bits 1 and 3, the two layers accepted: shifts bind tighter than the bitwise or, so the value
  // is 2 | 8 = 10.
  circle->triggerLayers = 1u << 1 | 1u << 3;
  AddBody(probe, RigidbodyType2D::Kinematic);
  // 440 frames of 0.1 take the probe from -2 to 41.9, beyond the last column at 39. Each shape is
  // touched within 0.45 of its centre, less than half the spacing of 1, so two columns are not met
  // at the same time and the order is certain. The neighbouring rows begin 0.75 away, out of reach
  // of the radius 0.2.
  for (int i = 0; i < (kColumns + 4) * 10; ++i) {
    probe->transform().SetPosition({-2.0f + 0.1f * static_cast<float>(i), 5, 0});
    engine.Frame(kDt);
  }
  EXPECT_EQ(Enters(probe), expected);
}

// A collider nothing happened to is not visited by the step: every change that moves or
// reshapes one must still reach the shapes a kinematic trigger meets, and the trigger's own
// shapes (which Box2D never sees) must meet static, kinematic and dynamic colliders alike.
TEST_F(Physics, ChangedCollidersAreMetWhereTheyAreNow) {
  constexpr int kHidden = 7;
  // Makes kHidden a layer the probe on layer 0 does not meet, so that a change of layer can end an
  // overlap without any movement.
  engine.physics().IgnoreLayerCollision(0, kHidden);
  struct Case {
    const char* name;
    std::function<GameObject*()> make;        // the collider, at x = 5 (the probe sits at 0)
    std::function<void(GameObject*)> change;  // brings it to the probe, or takes it away
    // Whether the probe meets the target after the change. Before the change the opposite must
    // hold, which the loop checks.
    bool metAfter;
  };
  const std::vector<Case> cases = {
      {"moved static collider",
       [&] {
         GameObject* go = Make("Target", {5, 0});
         AddBox(go, {1, 1});
         return go;
       },
       [](GameObject* go) {
         go->transform().SetPosition({0.2f, 0, 0});
       },
       true},
      {"static collider whose parent moved",
       [&] {
         GameObject* parent = Make("Parent", {5, 0});
         GameObject* go = engine.CreateObject("Target", parent);
         // Created without Make so that it can have a parent, so it needs its own ContactLog. The
         // move is later made on the parent alone, and the child's collider must follow.
         go->AddComponent<ContactLog>();
         AddCircle(go, 0.5f);
         return go;
       },
       [](GameObject* go) { go->transform().parent()->gameObject()->transform().SetPosition({}); },
       true},
      {"static rigid body teleported",
       [&] {
         GameObject* go = Make("Target", {5, 0});
         AddBox(go, {1, 1}, true);
         AddBody(go, RigidbodyType2D::Static);
         return go;
       },
       [](GameObject* go) {
         go->transform().SetPosition({-0.3f, 0, 0});
       },
       true},
      {"circle grown by code",
       [&] {
         GameObject* go = Make("Target", {5, 0});
         AddCircle(go, 0.5f);
         return go;
       },
       [](GameObject* go) {
         auto* c = go->GetComponent<CircleCollider2D>();
         // From x = 5 a radius of 5 reaches the probe's centre, though the object itself has not
         // moved.
         c->radius = 5.0f;
         c->MarkShapeChanged();
       },
       true},
      {"box moved by its offset",
       [&] {
         GameObject* go = Make("Target", {5, 0});
         AddBox(go, {1, 1}, true);
         return go;
       },
       [](GameObject* go) {
         auto* c = go->GetComponent<BoxCollider2D>();
         // The offset cancels the object's x of 5 and puts the box right on the probe, while the
         // transform stays as it was.
         c->offset = {-5, 0};
         c->MarkShapeChanged();
       },
       true},
      {"outline set anew",
       [&] {
         GameObject* go = Make("Target", {5, 0});
         AddCup(go);
         return go;
       },
       [](GameObject* go) {
         // Points are local to the object at x = 5, so this square covers x from -1 to 1 in the
         // world.
         go->GetComponent<PolygonCollider2D>()->SetPoints({{-6, -1}, {-4, -1}, {-4, 1}, {-6, 1}});
       },
       true},
      {"overlapping collider moved to an ignored layer",
       [&] {
         GameObject* go = Make("Target", {0, 0});
         AddBox(go, {1, 1});
         return go;
       },
       [](GameObject* go) { go->SetLayer(kHidden); }, false},
      {"overlapping collider moved away",
       [&] {
         GameObject* go = Make("Target", {0.1f, 0});
         AddBox(go, {1, 1});
         return go;
       },
       [](GameObject* go) {
         go->transform().SetPosition({0, 50, 0});
       },
       false},
      {"dynamic body falling onto it",
       [&] {
         GameObject* go = Make("Target", {5, 0});
         AddCircle(go, 0.2f);
         AddBody(go, RigidbodyType2D::Dynamic)->gravityScale = 0.0f;
         return go;
       },
       [](GameObject* go) {
         // Placed above the probe and sent down at 0.05 per frame. The radii add up to 0.45, so
         // the two meet after about 0.55 of travel, or 11 frames, within the 30 that are run.
         go->transform().SetPosition({0, 1, 0});
         go->GetComponent<Rigidbody2D>()->SetVelocity({0, -3});
       },
       true},
      {"kinematic body moved onto it",
       [&] {
         GameObject* go = Make("Target", {5, 0});
         AddCircle(go, 0.2f);
         AddBody(go, RigidbodyType2D::Kinematic);
         return go;
       },
       [](GameObject* go) {
         go->transform().SetPosition({0.1f, 0, 0});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* probe = Make("Probe", {0, 0});
    CircleCollider2D* probeCircle = AddCircle(probe, 0.25f, true);
    AddBody(probe, RigidbodyType2D::Kinematic);
    GameObject* target = c.make();
    Run(10);  // long enough for every change the world keeps to settle
    const std::vector<PhysicsShape> shapes = engine.physics().GetShapes(*probeCircle);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(shapes[0].sensor);
    EXPECT_EQ(shapes[0].kind, PhysicsShape::Kind::Circle);
    EXPECT_NEAR(shapes[0].radius, 0.25f, 1e-6f);
    const bool metBefore = !Enters(probe).empty();
    // Fails if the starting arrangement already gave the final answer, in which case the change
    // would prove nothing.
    EXPECT_NE(metBefore, c.metAfter) << "the change must make the difference";
    // Forgets the entries from before the change, so the lists compared below hold only what the
    // change brought about.
    Enters(probe).clear();
    c.change(target);
    Run(30);
    if (c.metAfter) {
      EXPECT_EQ(Enters(probe), (std::vector<std::string>{"Target"}));
    } else {
      // Gone from the probe: it meets it again only when it comes back.
      EXPECT_TRUE(Enters(probe).empty());
      // Undoes whichever change the case made: the layer for a hidden target, the position for one
      // that was moved away.
      if (target->layer() == kHidden)
        target->SetLayer(0);
      else
        target->transform().SetPosition({0, 0, 0});
      Run(2);
      EXPECT_EQ(Enters(probe), (std::vector<std::string>{"Target"})) << "met again";
    }
    engine.Destroy(probe);
    // A target with a parent is removed through that parent, which takes the child along;
    // destroying the child alone would leave the parent behind in the next case.
    engine.Destroy(target->transform().parent() ? target->transform().parent()->gameObject()
                                                : target);
    Run(1);
  }
}

// ---- Shapes -------------------------------------------------------------------------------------

TEST_F(Physics, MirroredPolygonKeepsItsOutlineAndWinding) {
  struct Case {
    const char* name;
    std::vector<Vector2> points;
    bool trigger;
    bool dynamic;
    PhysicsShape::Kind kind;
  };
  const std::vector<Vector2> triangle = {{0, 0}, {2, 0}, {0, 1}};
  const std::vector<Vector2> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  // A convex outline becomes one polygon. The concave one becomes a chain when it is static and
  // solid, but is cut into convex polygons when it is a trigger or rides a dynamic body.
  const std::vector<Case> cases = {
      {"ConvexStatic", triangle, false, false, PhysicsShape::Kind::Polygon},
      {"ConcaveStatic", ell, false, false, PhysicsShape::Kind::Chain},
      {"ConcaveTrigger", ell, true, false, PhysicsShape::Kind::Polygon},
      {"ConcaveDynamic", ell, false, true, PhysicsShape::Kind::Polygon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = Make(c.name, {10, 0});
    // Mirroring turns the counter-clockwise points clockwise in the world, so the builder has to
    // reverse them; the rotation below rules out results that are right only along the axes.
    go->transform().SetLocalScale({-1, 1, 1});
    go->transform().SetLocalRotation(30);
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->SetPoints(c.points);
    poly->isTrigger = c.trigger;
    if (c.dynamic) AddBody(go, RigidbodyType2D::Dynamic)->gravityScale = 0.0f;
    Run(1);

    std::vector<Vector2> world;
    // The expected corners come from the object's own transform, so the physics shapes are checked
    // against where the object really is.
    for (Vector2 p : c.points) world.push_back(go->transform().TransformPoint(Vector3(p)).xy());
    const std::vector<PhysicsShape> shapes = engine.physics().GetShapes(*poly);
    ASSERT_FALSE(shapes.empty());
    float total = 0.0f;
    for (const PhysicsShape& s : shapes) {
      EXPECT_EQ(s.kind, c.kind);
      EXPECT_EQ(s.sensor, c.trigger);
      EXPECT_GT(Area(s.points), 0.0f) << "counter-clockwise after mirroring";
      for (Vector2 p : s.points) {
        bool known = false;
        // Looks for the corner anywhere in the outline, because pieces may start at another
        // corner, run the other way round or share corners.
        for (Vector2 q : world) known = known || Vector2::Distance(p, q) < 1e-4f;
        EXPECT_TRUE(known) << "(" << p.x << ", " << p.y << ") is no corner of the outline";
      }
      if (s.kind != PhysicsShape::Kind::Chain) total += Area(s.points);
    }
    if (c.kind == PhysicsShape::Kind::Chain) {
      EXPECT_EQ(shapes.size(), 1u);
      EXPECT_EQ(shapes[0].points.size(), world.size());
    } else {
      // The mirrored outline has a negative signed area, hence the absolute value. Pieces that
      // overlapped or left a gap would miss the total of 1 for the triangle or 3 for the L shape.
      EXPECT_NEAR(total, std::fabs(Area(world)), 1e-4f) << "the pieces cover the outline";
    }

    // A change of scale rebuilds the shape.
    go->transform().SetLocalScale({-2, 1, 1});
    Run(1);
    float scaled = 0.0f;
    for (const PhysicsShape& s : engine.physics().GetShapes(*poly))
      scaled += s.kind == PhysicsShape::Kind::Chain ? std::fabs(Area(s.points)) : Area(s.points);
    // Scaling x from -1 to -2 doubles the area: 1 becomes 2 for the triangle, 3 becomes 6 for the
    // L shape.
    EXPECT_NEAR(scaled, 2.0f * std::fabs(Area(world)), 1e-3f);
    engine.Destroy(go);
    Run(1);
  }
}

TEST_F(Physics, DegenerateShapesAreLoggedOnceAndBuildNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In order: no points, too few points, points that all but coincide, points on one line that
  // double back, and a coordinate that is not a number.
  const std::vector<std::vector<Vector2>> outlines = {
      {},
      {{0, 0}, {1, 1}},
      {{1, 1}, {1, 1}, {1, 1}, {1.001f, 1}},
      {{0, 0}, {1, 0}, {2, 0}, {1, 0}},
      {{0, 0}, {1, 0}, {nan, 1}},
  };
  for (size_t i = 0; i < outlines.size(); ++i) {
    SCOPED_TRACE("outline " + std::to_string(i));
    // The counts below are for this outline alone, so messages from the one before must go.
    engine.log().Clear();
    GameObject* go = Make("Bad", {0, 0});
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->SetPoints(outlines[i]);
    // Alternates between solid and trigger, as the two are built differently for concave outlines.
    poly->isTrigger = i % 2 == 1;
    GameObject* ball = Make("Ball", {0, 0});
    AddCircle(ball, 0.25f);
    AddBody(ball, RigidbodyType2D::Dynamic);
    // Thirty frames, so a message repeated in each step would show up as more than one line.
    Run(30);
    EXPECT_EQ(CountLines(engine.log(), "PHYSICS: "), 1);
    EXPECT_EQ(CountLines(engine.log(), "\"Bad\""), 1);
    EXPECT_TRUE(engine.physics().GetShapes(*poly).empty());
    EXPECT_LT(ball->transform().position().y, -0.5f) << "nothing to land on";
    engine.Destroy(go);
    engine.Destroy(ball);
    Run(1);
  }
  engine.log().Clear();
  GameObject* go = Make("Dot", {0, 0});
  AddCircle(go, 0.0f);
  AddBox(go, {0, 1});
  Run(3);
  // Two colliders on one object each get a message of their own; reporting once is per collider,
  // not per object.
  EXPECT_EQ(CountLines(engine.log(), "PHYSICS: "), 2);
}

TEST_F(Physics, ShapesTooLargeOrTooFarToWeighAreLoggedNotFatal) {
  // Each within the authored ranges, or set by code, yet beyond what Box2D can give a mass and
  // an inertia: the shape is refused with a message (or keeps its own mass), the run goes on.
  struct Case {
    const char* name;
    Vector2 offset;
    float radius;
    float scale;  // of the object and of its parent
    float mass;
    // Whether the collider must end up without a shape and with one message; otherwise its shape
    // is built and nothing is logged about its size.
    bool refused;
  };
  const Case cases[] = {
      {"small circle far from its body's origin", {1e5f, 0}, 0.01f, 1, 1, true},
      {"large circle scaled by its parents", {0, 0}, 1e4f, 1e4f, 1e6f, true},
      {"large heavy circle", {0, 0}, 1e4f, 1, 1e6f, false},
      {"mass set by code near float's limit", {0, 0}, 1, 1, 3e38f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.log().Clear();
    GameObject* parent = Make("Parent", {0, 0});
    // Parent and child are both scaled, and the factors multiply: in the second case a radius of
    // 1e4 becomes 1e4 * 1e4 * 1e4 = 1e12.
    parent->transform().SetLocalScale({c.scale, c.scale, 1});
    GameObject* go = engine.CreateObject("Heavy", parent);
    go->transform().SetLocalScale({c.scale, c.scale, 1});
    CircleCollider2D* circle = AddCircle(go, c.radius);
    circle->offset = c.offset;
    AddBody(go, RigidbodyType2D::Dynamic)->mass = c.mass;
    GameObject* ball = Make("Ball", {0, 3e4f});  // clear of the large circles
    AddCircle(ball, 0.25f);
    AddBody(ball, RigidbodyType2D::Dynamic);
    Run(30);
    // Both the shape and the message are checked, so a collider that vanished silently, or was
    // reported and still built, would fail.
    EXPECT_EQ(engine.physics().GetShapes(*circle).empty(), c.refused);
    EXPECT_EQ(CountLines(engine.log(), "PHYSICS: collider on \"Heavy\": shape too large"),
              c.refused ? 1 : 0);
    EXPECT_LT(ball->transform().position().y, 3e4f) << "the world still steps";
    engine.Destroy(parent);
    engine.Destroy(ball);
    Run(1);
  }
}

TEST_F(Physics, ABodyTurningDynamicWeighsItsShapesAfresh) {
  // Built while static, the far small shape has no mass; turned dynamic it is refused.
  GameObject* go = Make("Turning", {0, 0});
  CircleCollider2D* circle = AddCircle(go, 0.01f);
  circle->offset = {1e5f, 0};
  Rigidbody2D* rb = AddBody(go, RigidbodyType2D::Static);
  Run(2);
  EXPECT_FALSE(engine.physics().GetShapes(*circle).empty());
  // A plain field write with no call to announce it: the next step has to notice the new type by
  // itself and weigh the shapes again.
  rb->bodyType = RigidbodyType2D::Dynamic;
  Run(2);
  EXPECT_TRUE(engine.physics().GetShapes(*circle).empty());
  // One message in all: none while the body was static, and no repeat in the second frame after
  // the change.
  EXPECT_EQ(CountLines(engine.log(), "shape too large"), 1);
}

// ---- Changes during contact delivery ------------------------------------------------------------

TEST_F(Physics, ChangingTheWorldFromATriggerCallbackIsSafe) {
  // The ball touches two triggers in the same step; its first contact changes the world.
  struct Case {
    const char* name;
    // Runs inside the ball's first trigger callback, while the second pair of the same step is
    // still waiting to be delivered.
    std::function<void(Engine&, GameObject* ball, GameObject* second)> act;
    bool secondDestroyed;          // the second trigger's object is gone by the end of the frame
    bool secondMeets;              // the second trigger still meets colliders
    // Set just for the case that destroys the ball's body: the ball's collider and the second
    // trigger both survive it, so their pair is still reported.
    bool secondDelivered = false;  // the second pair is still whole and reported
  };
  const std::vector<Case> cases = {
      {"DestroySecondTrigger", [](Engine& e, GameObject*, GameObject* s) { e.Destroy(s); }, true,
       false},
      {"DestroyBall", [](Engine& e, GameObject* b, GameObject*) { e.Destroy(b); }, false, true},
      {"DeactivateSecond", [](Engine&, GameObject*, GameObject* s) { s->SetActive(false); }, false,
       false},
      {"DisableBallCollider",
       [](Engine&, GameObject* b, GameObject*) {
         b->GetComponent<CircleCollider2D>()->SetEnabled(false);
       },
       false, true},
      {"DestroyBallBody",
       [](Engine& e, GameObject* b, GameObject*) { e.Destroy(b->GetComponent<Rigidbody2D>()); },
       false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* first = Make("First", {0, 0});
    AddBox(first, {1, 1}, true);
    GameObject* second = Make("Second", {0, 0});
    AddBox(second, {1, 1}, true);
    GameObject* ball = Make("Ball", {0, 0});
    AddCircle(ball, 0.25f);
    AddBody(ball, RigidbodyType2D::Dynamic)->gravityScale = 0.0f;
    int calls = 0;
    ball->GetComponent<ContactLog>()->onEnter = [&](ContactLog&, Collider2D&) {
      // Acts on the first contact alone. The counter still goes up on later calls, so it shows
      // whether the second pair was delivered.
      if (calls++ == 0) c.act(engine, ball, second);
    };
    Run(3);
    EXPECT_EQ(calls, c.secondDelivered ? 2 : 1);
    // The first pair reaches both of its sides whatever the callback did, even when it destroyed
    // the ball.
    EXPECT_EQ(Enters(first), std::vector<std::string>{"Ball"});
    // If the act destroyed the second object, its pointer must not be used any more.
    if (!c.secondDestroyed) {
      EXPECT_EQ(Enters(second).size(), c.secondDelivered ? 1u : 0u);
    }

    // The world goes on: a new collider meets the triggers that are left.
    GameObject* probe = Make("Probe", {3, 0});
    AddCircle(probe, 0.25f);
    AddBody(probe, RigidbodyType2D::Kinematic);
    // One frame away from the triggers, so the probe arrives by moving in and not by being created
    // inside them.
    Run(1);
    probe->transform().SetPosition({0, 0, 0});
    Run(2);
    const std::vector<std::string> expected = c.secondMeets
                                                  ? std::vector<std::string>{"First", "Second"}
                                                  : std::vector<std::string>{"First"};
    EXPECT_EQ(Enters(probe), expected);
    // Sweeps up whatever roots are left instead of the pointers above, some of which may refer to
    // objects the case has already destroyed.
    for (GameObject* go : engine.scenes().persistentScene()->GetRootGameObjects())
      engine.Destroy(go);
    Run(1);
  }
}

// Removing colliders forgets their pairs only: colliders still inside a trigger are not
// reported again, and a collider that comes back is a new one that enters again.
TEST_F(Physics, RemovedCollidersForgetOnlyTheirOwnPairs) {
  struct Case {
    const char* name;
    RigidbodyType2D type;  // of the balls' bodies
  };
  for (const Case& c :
       {Case{"Kinematic", RigidbodyType2D::Kinematic}, Case{"Dynamic", RigidbodyType2D::Dynamic}}) {
    SCOPED_TRACE(c.name);
    GameObject* trigger = Make("Trigger", {0, 0});
    AddBox(trigger, {4, 4}, true);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 6; ++i) {
      // Centres run from -0.8 to 0.7, well within the trigger, which spans -2 to 2. The balls
      // overlap, so dynamic ones push each other apart but have room to stay inside.
      GameObject* ball = Make("Ball" + std::to_string(i), {0.3f * static_cast<float>(i) - 0.8f, 0});
      AddCircle(ball, 0.25f);
      AddBody(ball, c.type)->gravityScale = 0.0f;
      balls.push_back(ball);
    }
    Run(2);
    ASSERT_EQ(Enters(trigger).size(), 6u);
    // Several go in one frame, one between frames and one is switched off and on again.
    engine.Destroy(balls[1]);
    engine.Destroy(balls[4]);
    Run(1);
    balls[2]->SetActive(false);
    // The frame between switching off and on lets the world drop the ball's pair; its return then
    // counts as a new entry.
    Run(1);
    balls[2]->SetActive(true);
    engine.Destroy(balls[5]);
    Run(3);
    // Six first entries plus the second one of Ball2. A removal that also forgot the pairs of
    // other balls would report those again and raise the count.
    EXPECT_EQ(Enters(trigger).size(), 7u) << "only the collider that came back enters again";
    EXPECT_EQ(Enters(trigger).back(), "Ball2");
    for (int i : {0, 2, 3})
      EXPECT_EQ(Enters(balls[static_cast<size_t>(i)]).size(), i == 2 ? 2u : 1u);
    for (GameObject* go : engine.scenes().persistentScene()->GetRootGameObjects())
      engine.Destroy(go);
    Run(1);
  }
}

// ---- Determinism and data -----------------------------------------------------------------------

TEST(PhysicsDeterminism, SameInputsGiveTheSameRun) {
  // Each run has its own directory and engine, so the two results can agree only if the simulation
  // depends on nothing but its inputs.
  const auto run = [] {
    TempDir dir;
    Engine engine{EngineConfig{dir.path(), {}, {}}};
    GameObject* cup = engine.CreateObject("Cup");
    cup->AddComponent<PolygonCollider2D>()->SetPoints(
        {{-2, 0}, {2, 0}, {2, 3}, {1.5f, 3}, {1.5f, 0.5f}, {-1.5f, 0.5f}, {-1.5f, 3}, {-2, 3}});
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 8; ++i) {
      GameObject* p = engine.CreateObject("Piece");
      p->transform().SetPosition({0.1f * i - 0.4f, 2.5f + 0.05f * i, 0});
      p->AddComponent<CircleCollider2D>()->radius = 0.15f;
      auto* rb = p->AddComponent<Rigidbody2D>();
      rb->bounciness = 0.5f;
      // Speed 4 in a different direction for each piece, which provokes many collisions, where a
      // difference in processing order would soon show.
      rb->SetVelocity({std::cos(i * 0.8f) * 4, std::sin(i * 0.8f) * 4});
      pieces.push_back(p);
    }
    // Every third frame is twice as long as the others, so the runs also cover how uneven frame
    // times are turned into steps.
    for (int i = 0; i < 120; ++i) engine.Frame(i % 3 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f);
    std::vector<float> out;
    for (GameObject* p : pieces) {
      out.push_back(p->transform().position().x);
      out.push_back(p->transform().position().y);
      out.push_back(p->transform().rotation());
    }
    return out;
  };
  // Compared exactly, with no tolerance: a difference in the last bit of one float is a failure.
  EXPECT_EQ(run(), run());
}

TEST(RigidbodyJson, BodyTypeReadsNamesAndNumbers) {
  TempDir dir;
  dir.Write("ok.json", R"({"objects": [
      {"name": "K", "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"}]},
      {"name": "S", "components": [{"type": "Rigidbody2D", "bodyType": 2}]}]})");
  dir.Write("bad.json", R"({"objects": [
      {"name": "F", "components": [{"type": "Rigidbody2D", "bodyType": "floaty"}]}]})");
  dir.Write("range.json", R"({"objects": [
      {"name": "R", "components": [{"type": "Rigidbody2D", "bodyType": 7}]}]})");
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  engine.log().SetEcho(false, false);
  Scene* scene = engine.scenes().LoadSceneFileImmediate("ok.json", LoadSceneMode::Single);
  ASSERT_NE(scene, nullptr);
  auto roots = scene->GetRootGameObjects();
  // The first object gives its type by name, the second by number, where 2 means static.
  EXPECT_EQ(roots[0]->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Kinematic);
  EXPECT_EQ(roots[1]->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Static);

  struct Bad {
    const char* file;
    // A fragment the message must contain, not the whole of it; the file's name is checked
    // separately.
    const char* expected;
  };
  for (const Bad& b : {Bad{"bad.json",
                           "bodyType (object \"F\", type Rigidbody2D): expected \"dynamic\", "
                           "\"kinematic\" or \"static\", got \"floaty\""},
                       Bad{"range.json", "expected a body type 0, 1 or 2, got 7"}}) {
    // Removes the errors of the file before, so that front() below belongs to this one.
    engine.log().Clear();
    EXPECT_EQ(engine.scenes().LoadSceneFileImmediate(b.file, LoadSceneMode::Single), nullptr);
    // An ASSERT, because taking front() of an empty list would be undefined behaviour.
    ASSERT_FALSE(engine.log().Errors().empty());
    const std::string error = engine.log().Errors().front();
    EXPECT_NE(error.find(b.file), std::string::npos) << error;
    EXPECT_NE(error.find(b.expected), std::string::npos) << error;
  }
}
