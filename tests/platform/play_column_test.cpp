// The play column: the part of a window that a camera designed for a range of screen shapes
// takes, centred, the rest left to the backdrop.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/render/render.h"
#include "support/param_name.h"

// GoogleTest finds this by argument-dependent lookup, so it stays outside the unnamed namespace,
// beside PixelRect; a failed comparison then prints the four numbers rather than raw bytes.
void PrintTo(const PixelRect& r, std::ostream* os) {
  *os << "{x " << r.x << ", y " << r.y << ", " << r.width << " x " << r.height << "}";
}

namespace {

struct ColumnCase {
  const char* name;
  int width, height;
  // Width divided by height. 0 sets no limit on that side, so 300 x 3000 stays whole when only
  // maxAspect is given.
  float minAspect, maxAspect;
  PixelRect expected;
};

class PlayColumnCases : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(PlayColumnCases, TakesTheCentredPartOfTheDesignedShape) {
  const ColumnCase& c = GetParam();
  EXPECT_EQ(PlayColumn(c.width, c.height, c.minAspect, c.maxAspect), c.expected);
}

// Too wide a window keeps its height: 720 * 0.75 = 540 wide, at x = (1280 - 540) / 2 = 370. Too
// tall a one keeps its width: 400 / 0.4 = 1000 high, at y = 100. One pixel of excess, 601 against
// 600, is not cut, and neither side falls below 1.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PlayColumnCases,
    ::testing::Values(
        ColumnCase{"PortraitInsideTheRangeIsWhole", 540, 960, 0.4f, 0.75f, {0, 0, 540, 960}},
        ColumnCase{"SixteenByNineIsPillarBoxed", 1280, 720, 0.4f, 0.75f, {370, 0, 540, 720}},
        ColumnCase{"FullHdIsPillarBoxed", 1920, 1080, 0.4f, 0.75f, {555, 0, 810, 1080}},
        ColumnCase{"SquareIsPillarBoxed", 800, 800, 0.4f, 0.75f, {100, 0, 600, 800}},
        ColumnCase{"ExactlyTheWidestShapeIsWhole", 600, 800, 0.4f, 0.75f, {0, 0, 600, 800}},
        ColumnCase{"APixelPastTheWidestShapeIsWhole", 601, 800, 0.4f, 0.75f, {0, 0, 601, 800}},
        ColumnCase{
            "TallerThanTheNarrowestIsLetterBoxed", 400, 1200, 0.4f, 0.75f, {0, 100, 400, 1000}},
        ColumnCase{"NoRangeTakesAnyShape", 1920, 1080, 0.0f, 0.0f, {0, 0, 1920, 1080}},
        ColumnCase{"OnlyAWidestShape", 300, 3000, 0.0f, 0.75f, {0, 0, 300, 3000}},
        ColumnCase{"AnEmptyWindowIsOnePixel", 0, 0, 0.4f, 0.75f, {0, 0, 1, 1}},
        ColumnCase{"AOnePixelHighBandKeepsAPixel", 1000, 1, 0.4f, 0.75f, {499, 0, 1, 1}}),
    test::ParamName());

}  // namespace
