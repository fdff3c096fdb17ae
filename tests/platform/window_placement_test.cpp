// Where the window opens: the largest portrait window that fits the display with its frame, and
// a remembered place kept while a display still shows its title bar, else given up.
#include "platform/backends/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/param_name.h"

void PrintTo(const DesktopRect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}

namespace {

struct LargestCase {
  const char* name;
  DesktopRect usable;
  WindowFrame frame;
  DesktopRect expected;
};

class LargestPortraitCases : public ::testing::TestWithParam<LargestCase> {};

TEST_P(LargestPortraitCases, FitsTheUsableAreaWithItsFrame) {
  const LargestCase& c = GetParam();
  const DesktopRect r = LargestPortraitWindow(c.usable, c.frame);
  EXPECT_EQ(r, c.expected);
  // Frame included, the window lies inside the usable area.
  EXPECT_GE(r.y - c.frame.top, c.usable.y);
  EXPECT_LE(r.y + r.height + c.frame.bottom, c.usable.y + c.usable.height);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, LargestPortraitCases,
    ::testing::Values(
        // 1366 x 768 with a 24-point panel and a 28-point title bar: the fixed 540 x 960 window
        // would have started 76 points above the screen.
        LargestCase{"LaptopWithPanelAndTitleBar",
                    {0, 24, 1366, 744},
                    {28, 1, 1, 1},
                    {1 + (1364 - 402) / 2, 24 + 28, 402, 715}},
        LargestCase{"FullHdWithoutFrame", {0, 0, 1920, 1080}, {}, {656, 0, 607, 1080}},
        LargestCase{
            "SecondDisplayToTheRight", {1920, 0, 1280, 1024}, {}, {1920 + 352, 0, 576, 1024}},
        LargestCase{
            "PortraitDisplayIsLimitedByItsWidth", {0, 0, 720, 1920}, {}, {0, 320, 720, 1280}}),
    test::ParamName());

struct RestoreCase {
  const char* name;
  DesktopRect saved;
  bool restored;
  DesktopRect expected;
};

class RestoredPlacementCases : public ::testing::TestWithParam<RestoreCase> {};

// Two displays side by side: 1920 x 1080 (a panel of 30 at the top) and 1280 x 1024 to its right.
TEST_P(RestoredPlacementCases, KeepsAPlaceADisplayStillShows) {
  const RestoreCase& c = GetParam();
  const std::vector<DesktopRect> displays{{0, 30, 1920, 1050}, {1920, 0, 1280, 1024}};
  const WindowFrame frame{28, 0, 0, 0};
  const auto placed = RestoredPlacement({c.saved, true}, displays, frame);
  ASSERT_EQ(placed.has_value(), c.restored);
  if (!placed) return;
  EXPECT_EQ(placed->rect, c.expected);
  EXPECT_TRUE(placed->fullscreen);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RestoredPlacementCases,
    ::testing::Values(
        RestoreCase{"OnTheFirstDisplay", {100, 100, 540, 960}, true, {100, 100, 540, 960}},
        RestoreCase{"OnTheSecondDisplay", {2000, 40, 540, 960}, true, {2000, 40, 540, 960}},
        RestoreCase{"TitleBarUnderThePanelIsGivenUp", {100, 35, 540, 960}, false, {}},
        RestoreCase{"AboveTheScreenIsGivenUp", {100, -76, 540, 960}, false, {}},
        RestoreCase{"OnAnUnpluggedThirdDisplayIsGivenUp", {3500, 100, 540, 960}, false, {}},
        RestoreCase{"ReachingPastTheRightEdgeKeepsItsBarInView",
                    {1700, 200, 540, 700},
                    true,
                    {1700, 200, 540, 700}},
        RestoreCase{
            "TallerThanTheDisplayIsCutDown", {2000, 40, 540, 1900}, true, {2000, 40, 540, 996}},
        RestoreCase{"ASizeTooSmallIsGivenUp", {100, 100, 0, 0}, false, {}}),
    test::ParamName());

}  // namespace
