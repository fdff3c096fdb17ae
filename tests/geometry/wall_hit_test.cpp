/*
 * Pins down the default WallHit and how WallHit::CloserHit picks one of two records, using
 * innerWallPosition as a tag to see which one came back.
 */
#include "geometry/wall_hit.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/param_name.h"

namespace {

/// A hit tagged by its wall position, to tell the records apart.
WallHit Hit(float lambda, float tag) {
  WallHit h;
  h.hit = true;
  h.lambda = lambda;
  h.innerWallPosition = tag;
  return h;
}

// Lambda stays at its default 0, nearer than the hits in the table, so comparing lambda alone
// would wrongly prefer a miss.
WallHit Miss(float tag) {
  WallHit h;
  h.innerWallPosition = tag;
  return h;
}

struct CloserCase {
  const char* name;
  WallHit newHit, closestHit;
  float expectedTag;
  friend void PrintTo(const CloserCase& value, std::ostream* os) { *os << value.name; }
};

class WallHitCloser : public ::testing::TestWithParam<CloserCase> {};

}  // namespace

TEST(WallHit, DefaultIsTheEmptyRecord) {
  const WallHit h;
  EXPECT_FALSE(h.hit);
  EXPECT_EQ(h.lambda, 0.0f);
  EXPECT_EQ(h.position, Vector2{});
  EXPECT_EQ(h.wall, nullptr);
  EXPECT_FALSE(h.innerWallHit);
  EXPECT_EQ(h.innerWallPosition, 0.0f);
  EXPECT_EQ(h.innerWallPositionNormalized, 0.0f);
}

// Argument order matters: the new hit comes first, the best so far second.
TEST_P(WallHitCloser, KeepsTheNearerHitAndTheEarlierOnATie) {
  const CloserCase& c = GetParam();
  EXPECT_EQ(WallHit::CloserHit(c.newHit, c.closestHit).innerWallPosition, c.expectedTag);
}

// A tie at 0.5 keeps the second argument, but two misses return the first, so tag 1 is expected
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallHitCloser,
    ::testing::Values(CloserCase{"NewIsNearer", Hit(0.2f, 1), Hit(0.5f, 2), 1},
                      CloserCase{"NewIsFarther", Hit(0.7f, 1), Hit(0.5f, 2), 2},
                      CloserCase{"EqualKeepsClosest", Hit(0.5f, 1), Hit(0.5f, 2), 2},
                      CloserCase{"NothingYet", Hit(0.9f, 1), Miss(2), 1},
                      CloserCase{"NewMisses", Miss(1), Hit(0.5f, 2), 2},
                      CloserCase{"BothMissGivesNew", Miss(1), Miss(2), 1}),
    test::ParamName());
