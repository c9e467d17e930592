#include <gtest/gtest.h>

#include "platform/core/Scaling.h"

namespace km::platform {
namespace {

TEST(Scaling, RoundsToTheNearestPixelWithHalvesAwayFromZero) {
    struct Case {
        int design;
        int dpi;
        int device;
    };
    const Case cases[] = {
        {10, 96, 10},    {10, 144, 15},    {11, 144, 17},  // 16.5 rounds up
        {-11, 144, -17}, {3, 120, 4},                      // 3.75
        {1, 120, 1},                                       // 1.25
        {0, 192, 0},     {537, 192, 1074},
    };
    for (const Case& c : cases) EXPECT_EQ(toDevice(c.design, c.dpi), c.device) << c.design;
}

TEST(Scaling, DesignRectanglesSurviveTheRoundTripAtWholeScales) {
    const Rect design{12, 34, 537, 91};
    for (int dpi : {96, 192, 288}) EXPECT_EQ(toDesign(toDevice(design, dpi), dpi), design) << dpi;
    EXPECT_EQ(toDevice(design, 144), (Rect{18, 51, 806, 137}));
    EXPECT_EQ(toDesign(Rect{18, 51, 806, 137}, 144), design);
    EXPECT_EQ(toDesign(1425, 144), 950);
    EXPECT_EQ(toDesign(Rect{-30, -27, 1530, 870}, 144), (Rect{-20, -18, 1020, 580}));
}

}  // namespace
}  // namespace km::platform
