/*
 * Tests ray queries against one wall, against a linked level and through the global query, which
 * answers from the active level. Hand-computed cases first pin down what a WallHit holds: the ray
 * fraction lambda, the side, the position along the wall and its clamped form. The later tests
 * take GetRayIntersectionFullWalk as the reference and demand the same record from
 * GetRayIntersection, also after walls have been moved or rebuilt. Walls have to be made before
 * Link is called, because the level is given the root objects that exist at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "gameplay/level.h"
#include "geometry/math_utils.h"
#include "support/allocation_count.h"
#include "support/near.h"
#include "support/wall_world.h"
#include "walls/wall.h"

using test::Arc;
using test::Near;
using test::Straight;
using test::WallSettings;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const float kC45 = std::cos(kPi / 4);

class WallRaycast : public ::testing::Test {
 protected:
  /// A level linking every root object made so far.
  Level* Link() {
    Level* level = world.engine.CreateObject("Level")->AddComponent<Level>();
    level->LinkRootObjects(world.roots());
    return level;
  }

  test::WallWorld world;
};

// Compares the floats without a tolerance, so the accelerated query must pick the same crossing as
// the full walk and compute it the same way. Two hits that agree only up to rounding fail here.
void ExpectSameHit(const WallHit& a, const WallHit& b) {
  EXPECT_EQ(a.hit, b.hit);
  EXPECT_EQ(a.lambda, b.lambda);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.wall, b.wall);
  EXPECT_EQ(a.innerWallHit, b.innerWallHit);
  EXPECT_EQ(a.innerWallPosition, b.innerWallPosition);
  EXPECT_EQ(a.innerWallPositionNormalized, b.innerWallPositionNormalized);
}

}  // namespace

TEST_F(WallRaycast, MissesAndZeroLengthRaysGiveTheEmptyRecord) {
  Wall* wall = world.MakeWall({Straight(200)}, {.halfWidth = 16});
  // The first ray stops at x = -1, short of the inner edge line at -(0.16 + 0.08) = -0.24. The
  // second lies right on that line but has no length, and touching alone does not count as a hit.
  for (auto [from, to] :
       {std::pair<Vector2, Vector2>{{-2, 1}, {-1, 1}}, {{-0.24f, 1}, {-0.24f, 1}}}) {
    const WallHit hit = wall->GetRayIntersection(from, to, 0.08f, 0.08f);
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(hit.wall, nullptr);
    EXPECT_EQ(hit.lambda, 0.0f);
  }
  // Without an active level the global query has nothing to hit.
  EXPECT_FALSE(Wall::GetClosestGlobalRayIntersection({-2, 1}, {2, 1}, 0.08f, 0.08f).hit);
}

TEST_F(WallRaycast, EdgeLinesLieHalfWidthPlusRadiusFromTheCentre) {
  Wall* wall = world.MakeWall({Straight(200)}, {.halfWidth = 16});
  struct Case {
    Vector2 from, to;
    float lambda;
    bool inner;
  };
  // Lambda is the fraction of the ray travelled, not a distance. From x = -1 to 0 the line at
  // -0.24 is reached after 0.76 of a length of 1; extended to x = 1 the ray is 2 long and the same
  // crossing gives 0.76 / 2 = 0.38.
  const Case cases[] = {
      {{-1, 1}, {0, 1}, 0.76f, true},  // from the inner side
      {{1, 1}, {0, 1}, 0.76f, false},  // from the outer side
      {{-1, 1}, {1, 1}, 0.38f, true},  // through both: the nearer one
      {{1, 1}, {-1, 1}, 0.38f, false},
      {{-0.24f, 1}, {-1, 1}, 0.0f, true},  // starting exactly on the inner edge line
      {{-1, 1}, {-0.24f, 1}, 1.0f, true},  // ending exactly on it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from.x << " to " << c.to.x);
    const WallHit hit = wall->GetRayIntersection(c.from, c.to, 0.08f, 0.08f);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.lambda, c.lambda, 1e-5f);
    EXPECT_EQ(hit.innerWallHit, c.inner);
    EXPECT_NEAR(hit.innerWallPosition, 1.0f, 1e-5f);
    EXPECT_EQ(hit.wall, wall);
    EXPECT_TRUE(Near(hit.position, c.from + (c.to - c.from) * c.lambda, 1e-5f));
  }
}

TEST_F(WallRaycast, EndToleranceReachesBeyondTheLastSegment) {
  // The wall ends at y = 2, and the last argument extends the edge line past its ends. The rays
  // stop at x = -0.1, so they can meet the inner line at -0.24 but not the outer one at 0.24.
  Wall* wall = world.MakeWall({Straight(200)}, {.halfWidth = 16});
  // 0.4 beyond the end with a tolerance of 0.5: a hit past totalLengthInner.
  const WallHit past = wall->GetRayIntersection({-1, 2.4f}, {-0.1f, 2.4f}, 0.08f, 0.5f);
  ASSERT_TRUE(past.hit);
  EXPECT_TRUE(past.innerWallHit);
  EXPECT_NEAR(past.innerWallPosition, 2.4f, 1e-5f);
  EXPECT_EQ(past.innerWallPositionNormalized, wall->totalLengthInner());
  // 0.6 beyond: nothing.
  EXPECT_FALSE(wall->GetRayIntersection({-1, 2.6f}, {-0.1f, 2.6f}, 0.08f, 0.5f).hit);
  // The same before the start: the position goes below 0 and is clamped to 0.
  const WallHit before = wall->GetRayIntersection({-1, -0.3f}, {-0.1f, -0.3f}, 0.08f, 0.5f);
  ASSERT_TRUE(before.hit);
  EXPECT_NEAR(before.innerWallPosition, -0.3f, 1e-5f);
  EXPECT_EQ(before.innerWallPositionNormalized, 0.0f);
}

TEST_F(WallRaycast, InnerEdgeWinsATieWithTheOuterEdge) {
  // With no width and no radius both edge lines coincide.
  Wall* wall = world.MakeWall({Straight(200)}, {.halfWidth = 0});
  // The ray comes from the outer side, so the inner answer is due to the tie rule and not to the
  // direction of travel.
  const WallHit hit = wall->GetRayIntersection({1, 1}, {-1, 1}, 0.0f, 0.0f);
  ASSERT_TRUE(hit.hit);
  EXPECT_TRUE(hit.innerWallHit);
  EXPECT_NEAR(hit.lambda, 0.5f, 1e-6f);
}

TEST_F(WallRaycast, LeftArcCrossingSkipsTheCircleCrossingBehindTheRay) {
  Wall* wall = world.MakeWall({Arc(64, 90)}, {.halfWidth = 16});
  // c is the arc's centre and d the direction at 45 degrees, half of the sweep. The inner edge
  // circle has the radius 0.64 - 0.16 - 0.08 = 0.40, so a ray along d from 0.3 to 0.5 crosses it
  // at its middle. The same line meets the circle again at -0.40, which would be lambda -3.5 and
  // must be dropped.
  const Vector2 c{-0.64f, 0.0f};
  const Vector2 d{kC45, kC45};
  const WallHit hit = wall->GetRayIntersection(c + d * 0.3f, c + d * 0.5f, 0.08f, 0.08f);
  ASSERT_TRUE(hit.hit);
  EXPECT_NEAR(hit.lambda, 0.5f, 1e-4f);
  EXPECT_TRUE(hit.innerWallHit);
  EXPECT_NEAR(hit.innerWallPosition, wall->totalLengthInner() / 2, 1e-4f);
}

TEST_F(WallRaycast, CapsReportTheirSideAndPosition) {
  Wall* wall = world.MakeWall({Straight(200)}, {.halfWidth = 16});
  struct Case {
    float x;
    bool inner;
  };
  // x = 0 lies on the centre line and counts as inner. The rays run parallel to the edge lines at
  // x = -0.24 and 0.24, so only the caps at y = 0 and y = 2 can be hit.
  for (const Case c : {Case{-0.1f, true}, Case{0.1f, false}, Case{0.0f, true}}) {
    SCOPED_TRACE(c.x);
    const WallHit start = wall->GetRayIntersection({c.x, 0.1f}, {c.x, -0.1f}, 0.08f, 0.0f);
    ASSERT_TRUE(start.hit);
    EXPECT_EQ(start.innerWallHit, c.inner);
    EXPECT_EQ(start.innerWallPosition, 0.0f);
    const WallHit end = wall->GetRayIntersection({c.x, 2.1f}, {c.x, 1.9f}, 0.08f, 0.0f);
    ASSERT_TRUE(end.hit);
    EXPECT_EQ(end.innerWallHit, c.inner);
    EXPECT_EQ(end.innerWallPosition, wall->totalLengthInner());
  }
}

TEST_F(WallRaycast, ClosedLoopReportsTheEndCapOverTheStartCap) {
  // Four straights and four quarter turns: the end meets the start.
  std::vector<WallPartData> parts;
  for (int i = 0; i < 4; ++i) {
    parts.push_back(Straight(100));
    parts.push_back(Arc(64, 90));
  }
  Wall* loop = world.MakeWall(parts, {.isLoop = true});
  // Up to rounding both caps lie on the line y = 0, and the ray crosses the two at once. The
  // answer is the full length and not the 0 of the start, although both name the same place on the
  // loop.
  const WallHit hit = loop->GetRayIntersection({-0.05f, 0.05f}, {-0.05f, -0.05f}, 0.08f, 0.0f);
  ASSERT_TRUE(hit.hit);
  EXPECT_TRUE(hit.innerWallHit);
  EXPECT_EQ(hit.innerWallPosition, loop->totalLengthInner());
}

TEST_F(WallRaycast, FlippedWallSwapsInnerAndOuterInTheWorld) {
  Wall* plain = world.MakeWall({Straight(200)}, {.halfWidth = 16});
  // Flipping negates x, which puts the inner edge line at +0.24. The ray that met the inner side
  // of the plain wall therefore meets the outer side here.
  Wall* flipped = world.MakeWall({Straight(200)}, {.halfWidth = 16, .flipped = true});
  Wall* turned =
      world.MakeWall({Straight(200)}, {.halfWidth = 16, .startDegree = 90, .position = {5, 5, 0}});
  EXPECT_TRUE(plain->GetRayIntersection({-1, 1}, {0, 1}, 0.08f, 0.0f).innerWallHit);
  const WallHit mirrored = flipped->GetRayIntersection({-1, 1}, {0, 1}, 0.08f, 0.0f);
  ASSERT_TRUE(mirrored.hit);
  EXPECT_FALSE(mirrored.innerWallHit);
  EXPECT_TRUE(flipped->GetRayIntersection({1, 1}, {0, 1}, 0.08f, 0.0f).innerWallHit);
  // Turned by 90 degrees the wall runs along -x from (5, 5); its inner side is below it.
  const WallHit below = turned->GetRayIntersection({4, 4}, {4, 5}, 0.08f, 0.0f);
  // The inner line lies at y = 5 - 0.24 = 4.76, which the upward ray from y = 4 reaches at lambda
  // 0.76. Its x = 4 is one unit along the wall from the start at x = 5.
  ASSERT_TRUE(below.hit);
  EXPECT_TRUE(below.innerWallHit);
  EXPECT_NEAR(below.innerWallPosition, 1.0f, 1e-5f);
  EXPECT_NEAR(below.lambda, 0.76f, 1e-5f);
}

TEST_F(WallRaycast, LevelReportsTheNearestWallAndTheEarlierOnATie) {
  Wall* first = world.MakeWall({Straight(200)}, {.halfWidth = 16, .position = {0, 0, 0}});
  Wall* second = world.MakeWall({Straight(200)}, {.halfWidth = 16, .position = {0, 0, 0}});
  Wall* nearer = world.MakeWall({Straight(200)}, {.halfWidth = 16, .position = {-1, 0, 0}});
  Level* level = Link();
  ASSERT_EQ(level->walls()->size(), 3u);
  // The edge lines of the wall at x = -1 lie at -1.24 and -0.76. From x = -3 the first of them
  // comes before the -0.24 of the other two walls. From x = -0.5 both are behind the ray, and the
  // two equal walls tie at -0.24.
  EXPECT_EQ(level->GetRayIntersection({-3, 1}, {1, 1}, 0.08f, 0.08f).wall, nearer);
  EXPECT_EQ(level->GetRayIntersection({-0.5f, 1}, {1, 1}, 0.08f, 0.08f).wall, first);
  EXPECT_EQ(Wall::GetClosestGlobalRayIntersection({-0.5f, 1}, {1, 1}, 0.08f, 0.08f).wall, first);
  (void)second;
}

// The accelerated query must return exactly what the full walk returns. Walls of every kind
// (flipped, rotated, scaled through a parent, loops, tight, zero-degree and right arcs) and
// rays of every kind: random ones, ones starting or ending exactly on an edge, lying along an
// edge, and crossing just inside and just outside the end tolerance.
TEST_F(WallRaycast, AcceleratedQueryMatchesTheFullWalk) {
  GameObject* scaled = world.engine.CreateObject("Scaled");
  scaled->transform().SetLocalScale({1.5f, 0.7f, 1.0f});
  scaled->transform().SetLocalRotation(-20.0f);
  scaled->transform().SetLocalPosition({-1.0f, 2.0f, 0.0f});

  std::vector<WallPartData> loopParts;
  for (int i = 0; i < 4; ++i) {
    loopParts.push_back(Straight(60));
    loopParts.push_back(Arc(40, 90));
  }
  world.MakeWall(test::WorkedWallParts(), {.position = {0.5f, -1.0f, 0}});
  world.MakeWall(test::WorkedWallParts(),
                 {.flipped = true, .startDegree = 37, .position = {2, -1, 0}});
  world.MakeWall(loopParts, {.halfWidth = 12, .isLoop = true, .position = {-2, 1, 0}});
  // The arc of radius 12 is the tight one: with the half width 10 its inner edge has a radius of
  // 0.02, and an extra radius of 0.08 is already more than what is left.
  world.MakeWall({Straight(80), Arc(12, 45), Arc(64, 0), Arc(90, -45), Straight(30), Arc(30, 120)},
                 {.halfWidth = 10, .startDegree = 200, .position = {1, 2, 0}});
  world.MakeWall({Arc(50, -30), Straight(120), Arc(20, 30)},
                 {.halfWidth = 16, .startDegree = 300, .parent = scaled});
  Level* level = Link();

  // A fixed seed repeats the same rays on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> coord(-4.0f, 4.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float radii[] = {0.0f, 0.08f, 0.3f};
  const float tolerances[] = {0.0f, 0.08f, 0.5f};

  std::vector<std::pair<Vector2, Vector2>> rays;
  // Random rays, long and frame-short.
  for (int i = 0; i < 4000; ++i) {
    const Vector2 from{coord(rng), coord(rng)};
    const float angle = unit(rng) * 2 * kPi;
    const float length = i % 2 ? 3.0f * unit(rng) : 0.02f * unit(rng);
    rays.push_back({from, from + Vector2{std::cos(angle), std::sin(angle)} * length});
  }
  // Rays anchored on edges, in world coordinates: for every segment, points of its edges at
  // the radii above and just beyond its ends.
  for (Wall* wall : *level->walls()) {
    const Matrix4x4 toWorld = wall->transform().localToWorldMatrix();
    for (const WallSegment& seg : *wall->wallSegments()) {
      for (float extra : radii) {
        for (float sign : {-1.0f, 1.0f}) {
          const float offset = sign * (wall->halfWidth * Wall::meshScale + extra);
          // t is a fraction of the segment, and values outside 0 to 1 lie beyond its ends. On a
          // straight of length 0.6, 1.05 is 0.03 past the end and inside the tolerance 0.08, while
          // 1.3 is 0.18 past it and inside only the tolerance 0.5.
          for (float t : {-0.3f, -0.05f, 0.0f, 0.37f, 1.0f, 1.05f, 1.3f}) {
            Vector2 local;
            Vector2 along;
            if (!seg.curved) {
              local = {offset, t * seg.length};
              along = {0.0f, 1.0f};
            } else {
              // The edge at this offset is a circle of its own; t becomes an angle on it, and
              // (-sin, cos) is the tangent there.
              const WallSegment::ArcParameters arc = seg.GetArcParameters(offset);
              const float a = arc.angle0 + (arc.angle1 - arc.angle0) * t;
              local = arc.centre + MathUtils::AngularPointRad(a) * arc.radius;
              along = {-std::sin(a), std::cos(a)};
            }
            const Vector2 p = toWorld.MultiplyPoint(seg.localTransform.MultiplyPoint(local));
            const Vector2 dir = toWorld.MultiplyVector(seg.localTransform.MultiplyVector(along));
            // Taken from dir after the transform, so it stays perpendicular to the edge in the
            // world even under the parent's uneven scale. Neither vector is normalized, so that
            // scale also changes the ray lengths below.
            const Vector2 normal{-dir.y, dir.x};
            rays.push_back({p, p + normal * 0.3f});            // starting on the edge
            rays.push_back({p - normal * 0.3f, p});            // ending on it
            rays.push_back({p - dir * 0.2f, p + dir * 0.2f});  // along it
            rays.push_back({p + normal * 0.01f, p - normal * 0.01f});
          }
        }
      }
    }
  }

  int hits = 0;
  for (const auto& [from, to] : rays) {
    for (float extra : radii) {
      for (float eps : tolerances) {
        const WallHit full = level->GetRayIntersectionFullWalk(from, to, extra, eps);
        const WallHit fast = level->GetRayIntersection(from, to, extra, eps);
        SCOPED_TRACE(testing::Message()
                     << "from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
                     << ") radius " << extra << " tolerance " << eps);
        ExpectSameHit(fast, full);
        hits += full.hit;
        // Stops at the first difference: the trace above already names the ray, and thousands of
        // further reports would bury it.
        if (HasFailure()) return;
      }
    }
  }
  // The comparison means something only if many rays hit.
  EXPECT_GT(hits, static_cast<int>(rays.size()));
}

// The level's index follows its walls after it is built: a wall moved itself or through its
// parent, one rebuilt with as many pieces as before and one rebuilt with a piece more are all
// seen by the next query, which still returns exactly what the full walk returns.
TEST_F(WallRaycast, AcceleratedQueryFollowsMovedAndRebuiltWalls) {
  GameObject* holder = world.engine.CreateObject("Holder");
  Wall* moved = world.MakeWall(test::WorkedWallParts(), {.position = {0.5f, -1, 0}});
  Wall* carried = world.MakeWall({Straight(80), Arc(40, 90), Straight(60)},
                                 {.halfWidth = 12, .parent = holder});
  Wall* resized =
      world.MakeWall({Arc(50, -30), Straight(120)}, {.startDegree = 200, .position = {1, 2, 0}});
  Level* level = Link();

  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coord(-4.0f, 4.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<std::pair<Vector2, Vector2>> rays;
  for (int i = 0; i < 3000; ++i) {
    const Vector2 from{coord(rng), coord(rng)};
    const float angle = unit(rng) * 2 * kPi;
    const float length = i % 2 ? 3.0f * unit(rng) : 0.05f * unit(rng);
    rays.push_back({from, from + Vector2{std::cos(angle), std::sin(angle)} * length});
  }
  // Compares all rays in the present state of the walls. The early return leaves only this lambda,
  // but HasFailure stays true for the rest of the test, so each later stage then stops after its
  // first ray.
  const auto expectSameAsFullWalk = [&](const char* stage) {
    SCOPED_TRACE(stage);
    int hits = 0;
    for (const auto& [from, to] : rays) {
      const WallHit full = level->GetRayIntersectionFullWalk(from, to, 0.08f, 0.08f);
      ExpectSameHit(level->GetRayIntersection(from, to, 0.08f, 0.08f), full);
      hits += full.hit;
      if (HasFailure()) return;
    }
    EXPECT_GT(hits, 100);
  };

  // This round comes before any change, so that whatever the queries build or cache on first use
  // exists when the walls move.
  expectSameAsFullWalk("as built");
  moved->transform().SetLocalPosition({-1.0f, 0.5f, 0});
  expectSameAsFullWalk("a wall moved");
  holder->transform().SetLocalRotation(35.0f);
  holder->transform().SetLocalPosition({0.5f, 0.5f, 0});
  expectSameAsFullWalk("a wall's parent moved and turned");
  // The piece count stays at two, so a check that compared only the number of pieces would not
  // notice this change.
  resized->gameObject()->GetChild(1)->GetComponent<WallPart>()->length = 240.0f;
  resized->ForceUpdate();
  expectSameAsFullWalk("a wall rebuilt with as many pieces");
  auto* extra = world.engine.CreateObject("piece", carried->gameObject())->AddComponent<WallPart>();
  extra->curve = true;
  extra->radius = 30.0f;
  extra->degrees = 45;
  carried->ForceUpdate();
  ASSERT_EQ(carried->shape()->segments().size(), 4u);
  expectSameAsFullWalk("a wall rebuilt with a piece more");
}

TEST_F(WallRaycast, MovingAWallOrItsParentIsSeenByTheNextQuery) {
  GameObject* holder = world.engine.CreateObject("Holder");
  Wall* wall = world.MakeWall({Straight(200)}, {.halfWidth = 16, .parent = holder});
  const Vector2 from{-1, 1};
  const Vector2 to{0, 1};
  ASSERT_TRUE(wall->GetRayIntersection(from, to, 0.08f, 0.0f).hit);
  wall->transform().SetLocalPosition({5, 0, 0});
  EXPECT_FALSE(wall->GetRayIntersection(from, to, 0.08f, 0.0f).hit);
  // The parent's -5 cancels the wall's own 5 and brings the wall back to x = 0, within reach of
  // the ray.
  holder->transform().SetLocalPosition({-5, 0, 0});
  ExpectSameHit(wall->GetRayIntersection(from, to, 0.08f, 0.0f),
                wall->GetRayIntersectionFullWalk(from, to, 0.08f, 0.0f));
  EXPECT_TRUE(wall->GetRayIntersection(from, to, 0.08f, 0.0f).hit);
  // Half a turn about the parent at x = -5 carries the wall to x = -10, so the ray between -1 and
  // 0 misses it.
  holder->transform().SetLocalRotation(180.0f);
  const WallHit turned = wall->GetRayIntersection(from, to, 0.08f, 0.0f);
  ExpectSameHit(turned, wall->GetRayIntersectionFullWalk(from, to, 0.08f, 0.0f));
  EXPECT_FALSE(turned.hit);
}

TEST_F(WallRaycast, QueriesDoNotAllocate) {
  world.MakeWall(test::WorkedWallParts());
  world.MakeWall(test::WorkedWallParts(), {.flipped = true, .startDegree = 90});
  Level* level = Link();
  level->GetRayIntersection({-1, 0.3f}, {1, 0.3f}, 0.32f, 0.32f);  // fills the transform cache
  int allocations = 0;
  {
    test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
      const float y = 0.03f * static_cast<float>(i);
      level->GetRayIntersection({-1, y}, {1, y}, 0.32f, 0.32f);
      level->GetRayIntersectionFullWalk({-1, y}, {1, y}, 0.32f, 0.32f);
    }
    // Read while the counter is alive but checked only after its scope, so that the expectation
    // itself is not counted.
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
}
