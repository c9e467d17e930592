#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Placement.h"

namespace km::platform {
namespace {

struct WindowCase {
    const char* what;
    Rect window;
    Rect expected;
};

struct UncoveredCase {
    const char* what;
    Rect area;
    std::vector<Rect> covers;
    Rect expected;
};

TEST(LargestUncovered, IsTheBiggestPartOfTheAreaThatNoCoverTouches) {
    const std::vector<UncoveredCase> cases = {
        {"nothing over it", {10, 20, 300, 100}, {}, {10, 20, 300, 100}},
        {"a cover outside changes nothing", {0, 0, 100, 50}, {{200, 0, 50, 50}}, {0, 0, 100, 50}},
        {"a tab in the top right corner", {0, 0, 950, 562}, {{932, 0, 18, 51}}, {0, 0, 932, 562}},
        {"a strip along the top", {0, 0, 200, 100}, {{0, 0, 200, 30}}, {0, 30, 200, 70}},
        {"covers on both sides leave the middle",
         {0, 555, 1004, 117},
         {{0, 552, 152, 112}, {856, 528, 152, 136}, {0, 548, 384, 28}, {560, 549, 296, 32}},
         {152, 581, 704, 91}},
        {"wholly covered", {0, 0, 100, 100}, {{-10, -10, 200, 200}}, {0, 0, 0, 0}},
        {"of two equal halves, the top one", {0, 0, 100, 21}, {{0, 10, 100, 1}}, {0, 0, 100, 10}},
    };
    for (const UncoveredCase& c : cases)
        EXPECT_EQ(largestUncovered(c.area, c.covers), c.expected) << c.what;
}

TEST(KeptInside, AWindowNeverExtendsBeyondTheWorkArea) {
    const Rect area{0, 0, 1366, 728};  // a 768-pixel screen above a 40-pixel task bar
    const std::vector<WindowCase> cases = {
        {"inside stays", {100, 20, 570, 692}, {100, 20, 570, 692}},
        {"help window at 150 % off the bottom", {398, 140, 570, 692}, {398, 36, 570, 692}},
        {"off the top", {10, -30, 200, 100}, {10, 0, 200, 100}},
        {"off the right and the bottom", {1300, 700, 200, 100}, {1166, 628, 200, 100}},
        {"off the left", {-50, 10, 200, 100}, {0, 10, 200, 100}},
        {"exactly the area", {0, 0, 1366, 728}, {0, 0, 1366, 728}},
        {"taller than the area is cut", {5, 5, 300, 900}, {5, 0, 300, 728}},
        {"wider than the area is cut", {-20, 100, 1500, 200}, {0, 100, 1366, 200}},
    };
    for (const WindowCase& c : cases) EXPECT_EQ(keptInside(c.window, area), c.expected) << c.what;
}

TEST(KeptInside, WorkAreaOfASecondMonitor) {
    const Rect area{1920, -200, 1280, 984};
    EXPECT_EQ(keptInside({1800, -300, 400, 300}, area), (Rect{1920, -200, 400, 300}));
    EXPECT_EQ(keptInside({3100, 700, 400, 300}, area), (Rect{2800, 484, 400, 300}));
}

struct PictureCase {
    const char* what;
    Size picture;
    Size box;
    Rect expected;
};

TEST(FittedPicture, KeepsItsProportions) {
    const std::vector<PictureCase> cases = {
        {"classic figure taller than its box", {73, 140}, {152, 136}, {0, 0, 71, 136}},
        {"classic square picture in a low box", {120, 120}, {152, 112}, {0, 0, 112, 112}},
        {"fits at its own size", {73, 140}, {152, 150}, {0, 0, 73, 140}},
        {"both at 150 %", {180, 180}, {228, 168}, {0, 0, 168, 168}},
        {"wider than its box", {300, 100}, {150, 100}, {0, 0, 150, 50}},
        {"never scaled up", {10, 10}, {100, 100}, {0, 0, 10, 10}},
        {"empty box", {10, 10}, {0, 100}, {0, 0, 0, 0}},
        {"sliver stays visible", {1000, 1}, {10, 10}, {0, 0, 10, 1}},
    };
    for (const PictureCase& c : cases) {
        EXPECT_EQ(fittedPicture(c.picture, c.box), c.expected) << c.what;
    }
}

TEST(SignStrokes, FillTheirLabelAtEveryScale) {
    EXPECT_EQ(signStrokes("=", {8, 8}), (std::vector<Rect>{{1, 2, 6, 1}, {1, 5, 6, 1}}));
    EXPECT_EQ(signStrokes("=", {12, 12}), (std::vector<Rect>{{2, 3, 9, 2}, {2, 8, 9, 2}}));
    const std::vector<Rect> arrow = signStrokes("→", {8, 8});
    ASSERT_EQ(arrow.size(), 8u);
    EXPECT_EQ(arrow[0], (Rect{0, 4, 7, 1})) << "the shaft";
    int right = 0;
    for (const Rect& stroke : arrow) right = std::max(right, stroke.left + stroke.width);
    EXPECT_EQ(right, 8) << "the head's point reaches the right edge";
    for (const Rect& stroke : signStrokes("→", {12, 12})) {
        EXPECT_GT(stroke.width, 0);
        EXPECT_GT(stroke.height, 0);
    }
    EXPECT_TRUE(signStrokes("x", {8, 8}).empty());
    EXPECT_TRUE(signStrokes("", {8, 8}).empty());
}

}  // namespace
}  // namespace km::platform
