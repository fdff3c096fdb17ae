#include "geometry/box_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Segment {
  Vector2 a;
  Vector2 b;
  float grow = 0.0f;
};

std::vector<int> Queried(const BoxTree& tree, const Segment& s) {
  std::vector<int> items;
  tree.Query(s.a, s.b, s.grow, [&](int item) { items.push_back(item); });
  std::sort(items.begin(), items.end());
  return items;
}

/// What the tree must report: every item whose grown box the segment may touch, tested one by one.
std::vector<int> Expected(const std::vector<Aabb>& boxes, const Segment& s) {
  std::vector<int> items;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (SegmentMayTouch(s.a, s.b, boxes[i].Grown(s.grow))) items.push_back(static_cast<int>(i));
  return items;
}

Aabb Box(Vector2 centre, Vector2 half) {
  return {centre - half, centre + half};
}

/// Boxes scattered over a 20 x 20 field, of sizes from slivers to a few units; every seventh
/// is empty, as for an item that is gone.
std::vector<Aabb> RandomBoxes(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
  std::uniform_real_distribution<float> size(0.0f, 1.5f);
  std::vector<Aabb> boxes;
  for (int i = 0; i < n; ++i)
    boxes.push_back(i % 7 == 3 ? Aabb{}
                               : Box({coord(rng), coord(rng)}, {size(rng), size(rng) * 0.2f}));
  return boxes;
}

std::vector<Segment> RandomSegments(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> coord(-11.0f, 11.0f);
  std::uniform_real_distribution<float> step(-3.0f, 3.0f);
  std::uniform_real_distribution<float> grow(0.0f, 0.4f);
  std::vector<Segment> segments;
  for (int i = 0; i < n; ++i) {
    const Vector2 a{coord(rng), coord(rng)};
    // Long, short, axis-parallel and zero-length segments.
    Vector2 d{step(rng), step(rng)};
    if (i % 4 == 1) d = d * 0.01f;
    if (i % 8 == 2) d.y = 0.0f;
    if (i % 16 == 5) d = {};
    segments.push_back({a, a + d, i % 3 == 0 ? 0.0f : grow(rng)});
  }
  return segments;
}

}  // namespace

TEST(BoxTree, ReportsExactlyTheBoxesTestedOneByOne) {
  std::mt19937 rng(7);
  for (int n : {1, 2, 3, 17, 1000}) {
    const std::vector<Aabb> boxes = RandomBoxes(rng, n);
    BoxTree tree;
    tree.Build(boxes);
    ASSERT_EQ(tree.itemCount(), n);
    int reported = 0;
    for (const Segment& s : RandomSegments(rng, 400)) {
      const std::vector<int> got = Queried(tree, s);
      ASSERT_EQ(got, Expected(boxes, s))
          << n << " boxes, segment (" << s.a.x << ", " << s.a.y << ") -> (" << s.b.x << ", "
          << s.b.y << ") grown by " << s.grow;
      reported += static_cast<int>(got.size());
    }
    if (n == 1000) {
      EXPECT_GT(reported, 400);  // the comparison covers many hits
    }
  }
}

TEST(BoxTree, UpdatedBoxesAreFoundWhereTheyAreNow) {
  std::mt19937 rng(11);
  std::vector<Aabb> boxes = RandomBoxes(rng, 300);
  BoxTree tree;
  tree.Build(boxes);
  std::uniform_int_distribution<int> pick(0, 299);
  std::uniform_real_distribution<float> shift(-4.0f, 4.0f);
  for (int round = 0; round < 20; ++round) {
    // Move some boxes far, grow some, remove some, bring some back.
    for (int k = 0; k < 15; ++k) {
      const int i = pick(rng);
      switch (k % 4) {
        case 0:
          boxes[static_cast<size_t>(i)] = Box({shift(rng) * 3.0f, shift(rng) * 3.0f}, {0.3f, 0.3f});
          break;
        case 1:
          boxes[static_cast<size_t>(i)] = boxes[static_cast<size_t>(i)].Grown(0.5f);
          break;
        case 2:
          boxes[static_cast<size_t>(i)] = Aabb{};
          break;
        default:
          boxes[static_cast<size_t>(i)] = Box({shift(rng), shift(rng)}, {0.05f, 2.0f});
      }
      tree.Update(i, boxes[static_cast<size_t>(i)]);
      EXPECT_EQ(tree.box(i).min, boxes[static_cast<size_t>(i)].min);
    }
    for (const Segment& s : RandomSegments(rng, 100)) {
      ASSERT_EQ(Queried(tree, s), Expected(boxes, s)) << "round " << round;
    }
  }
}

TEST(BoxTree, EmptyTreesAndEmptyBoxesReportNothing) {
  BoxTree tree;
  EXPECT_TRUE(Queried(tree, {{-1, 0}, {1, 0}, 1.0f}).empty());
  tree.Build(std::vector<Aabb>(5));
  EXPECT_TRUE(Queried(tree, {{-1, 0}, {1, 0}, 1.0f}).empty());
  tree.Update(2, Box({0, 0}, {0.1f, 0.1f}));
  EXPECT_EQ(Queried(tree, {{-1, 0}, {1, 0}, 0.0f}), std::vector<int>{2});
  tree.Update(2, Aabb{});
  EXPECT_TRUE(Queried(tree, {{-1, 0}, {1, 0}, 1.0f}).empty());
  tree.Clear();
  EXPECT_EQ(tree.itemCount(), 0);
}

// Many boxes at one spot (a stack of caps, a wall folded on itself) still split by count, so
// the tree stays shallow and every one of them is found.
TEST(BoxTree, CoincidentBoxesAreAllFound) {
  const std::vector<Aabb> boxes(5000, Box({1, 1}, {0.2f, 0.2f}));
  BoxTree tree;
  tree.Build(boxes);
  EXPECT_EQ(Queried(tree, {{0, 1}, {2, 1}, 0.0f}).size(), boxes.size());
  EXPECT_TRUE(Queried(tree, {{0, 2}, {2, 2}, 0.1f}).empty());
}
