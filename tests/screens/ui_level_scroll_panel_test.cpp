/*
 * Exercises the carousel's arithmetic on bare panels, with no engine or canvas. A drag moves both
 * scrollTo and scrollIndex; once it has ended, the target settles on a whole element inside the
 * unlocked range and scrollIndex moves towards it at a limited speed. LayoutOf then turns
 * scrollIndex into each handle's place, scale, opacity and element. The range fields are set
 * before the calls because they bound the target and decide which handles show.
 */
#include "screens/ui_level_scroll_panel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SnapCase {
  float target;
  float expected;
};

// Three unlocked levels: elements 0 to 2.
class CarouselSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(CarouselSnap, ADragEndingHereSettlesOnTheNearestUnlockedElement) {
  UILevelScrollPanel panel;
  panel.minElementIdx = 0;
  panel.maxElementIdx = 2;
  panel.BeginDrag();
  panel.scrollTo = GetParam().target;
  panel.EndDrag();
  // Zero seconds lets the target snap without moving scrollIndex, so only the rounding and
  // clamping are tested.
  panel.Settle(0.0f);
  EXPECT_EQ(panel.scrollTo, GetParam().expected);
}

// 0.5 going to 0 tells halves-to-even from rounding halves up, and 1.5 going to 2 tells it from
// rounding them down. 3.7 rounds to 4 and -1.2 to -1, and the clamp brings them back to 2 and 0.
INSTANTIATE_TEST_SUITE_P(HalvesToEvenThenClamped, CarouselSnap,
                         ::testing::Values(SnapCase{2.4f, 2}, SnapCase{2.5f, 2}, SnapCase{1.5f, 2},
                                           SnapCase{0.5f, 0}, SnapCase{-0.5f, 0},
                                           SnapCase{0.49f, 0}, SnapCase{1.51f, 2},
                                           SnapCase{3.7f, 2}, SnapCase{-1.2f, 0}));

TEST(Carousel, TheTargetIsNotSnappedWhileTheFingerIsDown) {
  UILevelScrollPanel panel;
  panel.maxElementIdx = 2;
  panel.BeginDrag();
  panel.scrollTo = 1.3f;
  panel.Settle(0.0f);
  EXPECT_FLOAT_EQ(panel.scrollTo, 1.3f);
}

struct HandleCase {
  float x, scale, alpha;
  int element;
};

void ExpectHandles(const UILevelScrollPanel& panel, const std::vector<HandleCase>& expected) {
  // The length of the list is also the handle count given to LayoutOf, so leaving out a row would
  // shift the centre and change every expected value.
  const int n = static_cast<int>(expected.size());
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("handle " + std::to_string(i));
    const UILevelScrollPanel::HandleLayout l = panel.LayoutOf(i, n);
    EXPECT_FLOAT_EQ(l.position.x, expected[static_cast<size_t>(i)].x);
    EXPECT_EQ(l.position.y, 0.0f);
    EXPECT_FLOAT_EQ(l.scale, expected[static_cast<size_t>(i)].scale);
    EXPECT_FLOAT_EQ(l.alpha, expected[static_cast<size_t>(i)].alpha);
    EXPECT_EQ(l.element, expected[static_cast<size_t>(i)].element);
  }
}

TEST(CarouselLayout, FiveHandlesWithTheFirstElementCentred) {
  UILevelScrollPanel panel;  // defaults: spacing 80, scales 0.3 / 0.15, visible width 256
  panel.maxElementIdx = 7;
  panel.scrollIndex = 0;
  // The two left handles stand for elements -2 and -1, before the first level: invisible.
  ExpectHandles(panel, {{-160, 0.15f, 0, -2},
                        {-80, 0.15f, 0, -1},
                        {0, 0.3f, 1, 0},
                        {80, 0.15f, 1.0f - 80.0f / 128.0f, 1},
                        {160, 0.15f, 0, 2}});
}

// Scale blends from 0.3 at the centre to 0.15 one spacing away: at x = -20 it is 0.3 - 0.15 *
// 20/80 = 21/80. Opacity falls to 0 at half the visible width, 128, so the handle at 140 is gone.
TEST(CarouselLayout, AQuarterOfTheWayToTheSecondElement) {
  UILevelScrollPanel panel;
  panel.maxElementIdx = 7;
  panel.scrollIndex = 0.25f;
  ExpectHandles(panel, {{-180, 0.15f, 0, -2},
                        {-100, 0.15f, 0, -1},
                        {-20, 21.0f / 80.0f, 1.0f - 20.0f / 128.0f, 0},
                        {60, 0.15f + 0.15f * 0.25f, 1.0f - 60.0f / 128.0f, 1},
                        {140, 0.15f, 0, 2}});
}

TEST(CarouselLayout, ElementsPastTheLastUnlockedOneAreInvisible) {
  UILevelScrollPanel panel;
  panel.maxElementIdx = 2;
  panel.scrollIndex = 2;
  EXPECT_GT(panel.LayoutOf(1, 5).alpha, 0.0f);  // element 1
  EXPECT_EQ(panel.LayoutOf(3, 5).element, 3);
  // One spacing from the centre would leave opacity 1 - 80/128 = 0.375, so the zero comes from the
  // range and not from distance.
  EXPECT_EQ(panel.LayoutOf(3, 5).alpha, 0.0f);
}

// Whatever the position, each handle stands exactly where its element belongs, so passing a
// whole number (every handle jumping back one slot) is invisible; also with an even count and
// below the first element, where a drag may overshoot.
TEST(CarouselLayout, EveryHandleStandsWhereItsElementBelongs) {
  for (int count : {4, 5}) {
    // 0.999, 1 and 1.001 straddle a whole number, where the handles change elements.
    for (float s : {-0.5f, -0.2f, 0.0f, 0.999f, 1.0f, 1.001f, 3.5f, 7.5f}) {
      UILevelScrollPanel panel;
      panel.scrollIndex = s;
      for (int i = 0; i < count; ++i) {
        const UILevelScrollPanel::HandleLayout l = panel.LayoutOf(i, count);
        EXPECT_NEAR(l.rel, static_cast<float>(l.element) - s, 1e-5f)
            << count << " handles at " << s << ", handle " << i;
        // The tolerance is wider than the one for rel because spacing multiplies any rounding
        // error.
        EXPECT_NEAR(l.position.x, l.rel * panel.spacing, 1e-3f);
      }
    }
  }
}

TEST(CarouselScroll, MovesByAtMostDeltaAndLandsExactly) {
  struct Case {
    float from, to, delta, expected;
  };
  for (const Case& c : std::vector<Case>{{0, 2, 0.5f, 0.5f},
                                         {2, 0, 0.5f, 1.5f},
                                         {0.9f, 1, 0.5f, 1},
                                         {1, 1, 0.5f, 1},
                                         {0.3f, 0.1f, 0.2f, 0.1f}}) {
    UILevelScrollPanel panel;
    panel.scrollIndex = c.from;
    panel.scrollTo = c.to;
    panel.DoScroll(c.delta);
    EXPECT_FLOAT_EQ(panel.scrollIndex, c.expected) << c.from << " -> " << c.to;
  }
}

// Each 0.1 s step covers 0.5 elements, so six steps reach 3 exactly.
TEST(CarouselScroll, SettlesAtSnapSpeed) {
  UILevelScrollPanel panel;  // 5 elements per second
  panel.maxElementIdx = 7;
  panel.scrollTo = 3;
  panel.Settle(0.1f);
  EXPECT_FLOAT_EQ(panel.scrollIndex, 0.5f);
  for (int i = 0; i < 5; ++i) panel.Settle(0.1f);
  EXPECT_EQ(panel.scrollIndex, 3.0f);
}

TEST(CarouselDrag, TheFingerMovingRightMovesTowardsLowerElements) {
  UILevelScrollPanel panel;
  panel.maxElementIdx = 7;
  panel.scrollIndex = panel.scrollTo = 3;
  panel.BeginDrag();
  // 2 canvas pixels per UI unit: one spacing of 80 units is 160 pixels.
  panel.Drag(160.0f, 2.0f);
  EXPECT_FLOAT_EQ(panel.scrollTo, 2.0f);
  EXPECT_FLOAT_EQ(panel.scrollIndex, 2.0f);  // the position follows the finger at once
  // 40 pixels are 20 units, a quarter of the spacing, and moving left raises the target.
  panel.Drag(-40.0f, 2.0f);
  EXPECT_FLOAT_EQ(panel.scrollTo, 2.25f);
  EXPECT_FLOAT_EQ(panel.scrollIndex, 2.25f);
}

TEST(CarouselDrag, OvershootsTheRangeByHalfAnElementAtMost) {
  UILevelScrollPanel panel;
  panel.maxElementIdx = 2;
  panel.BeginDrag();
  // 10000 units are 125 elements, far beyond either end, so both drags stop at the overshoot
  // limit.
  panel.Drag(-10000.0f, 1.0f);
  EXPECT_FLOAT_EQ(panel.scrollTo, 2.5f);
  panel.Drag(10000.0f, 1.0f);
  EXPECT_FLOAT_EQ(panel.scrollTo, -0.5f);
  panel.EndDrag();
  panel.Settle(0.0f);
  EXPECT_EQ(panel.scrollTo, 0.0f);
}

}  // namespace
