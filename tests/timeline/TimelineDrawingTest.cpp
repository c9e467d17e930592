#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Scaling.h"
#include "platform/fake/FakeWindowSystem.h"
#include "timeline/KeyTimelineWindow.h"
#include "timeline/TimelineDrawing.h"

namespace km::timeline {
namespace {

constexpr HotkeyValue kX = 0x58;
constexpr HotkeyValue kC = 0x43;
constexpr HotkeyValue kA = 0x41;
constexpr platform::Size kBox{474, 234};

// A jump kick as the page received it: X on time, the first C 8 ms late, the second C with no
// key-up, and the player's own A meanwhile.
TimelineView fixedView() {
    TimelineView view;
    view.hasCombination = true;
    view.rows = {
        {kX, {0}, {{1, 11, true}}},
        {kC, {50, 350}, {{58, 68, true}, {351, std::nullopt, true}}},
        {kA, {}, {{100, 200, false}}},
    };
    view.lines = {{1, kX, 0, 1, true}, {2, kC, 50, 58, true}, {3, kC, 350, 351, false}};
    return view;
}

std::vector<platform::DrawnRect> rectsOf(const platform::Drawing& drawing, platform::Rgb colour) {
    std::vector<platform::DrawnRect> found;
    std::copy_if(drawing.rects.begin(), drawing.rects.end(), std::back_inserter(found),
                 [colour](const auto& rect) { return rect.fill == colour; });
    return found;
}

std::vector<int> plannedMarksX(const platform::Drawing& drawing) {
    std::vector<int> xs;
    for (const auto& line : drawing.lines)
        if (line.color == kPlannedMarkColour) xs.push_back(line.x1);
    return xs;
}

bool hasText(const platform::Drawing& drawing, const std::string& text) {
    return std::any_of(drawing.texts.begin(), drawing.texts.end(),
                       [&](const auto& drawn) { return drawn.text == text; });
}

TEST(TimelineDrawingTest, TheAxisEndsAtAWholeTickPastTheLatestMoment) {
    EXPECT_EQ(axisFor(fixedView()).spanMs, 400);  // 351 ms, ticks of 50
    EXPECT_EQ(axisFor(fixedView()).tickMs, 50);
    TimelineView macro;
    macro.rows = {{0x31, {0, 50, 100, 150, 200, 250, 300, 350, 400, 450}, {{452, 470, true}}}};
    EXPECT_EQ(axisFor(macro).spanMs, 500);
    EXPECT_EQ(axisFor(macro).tickMs, 100);
}

// The plot spans 474 - 44 - 12 = 418 pixels for 400 ms: 1.045 pixels per millisecond.
TEST(TimelineDrawingTest, BarsRunFromKeyDownToKeyUpInTheirRowsAndMarksStandAtThePlan) {
    const platform::Drawing drawing = drawTimeline(fixedView(), kBox);
    const auto ours = rectsOf(drawing, kOurBarColour);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].rect.left, 45);               // 1 ms
    EXPECT_EQ(ours[0].rect.width, 10);              // to 11 ms
    EXPECT_EQ(ours[1].rect.left, 105);              // 58 ms
    EXPECT_EQ(ours[1].rect.width, 10);              // to 68 ms
    EXPECT_GT(ours[1].rect.top, ours[0].rect.top);  // the C row lies under the X row
    const auto open = rectsOf(drawing, kOurOpenBarColour);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].rect.left, 411);  // 351 ms, on to the axis' end at 462
    EXPECT_EQ(open[0].rect.left + open[0].rect.width, 462);
    EXPECT_EQ(open[0].rect.top, ours[1].rect.top);
    const auto players = rectsOf(drawing, kPlayersBarColour);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0].rect.left, 149);   // 100 ms
    EXPECT_EQ(players[0].rect.width, 104);  // to 200 ms
    EXPECT_GT(players[0].rect.top, ours[1].rect.top);
    EXPECT_EQ(plannedMarksX(drawing), (std::vector<int>{44, 96, 410}));
}

TEST(TimelineDrawingTest, UnderThePlotALinePerStepSaysPlannedReceivedAndTheDifference) {
    const platform::Drawing drawing = drawTimeline(fixedView(), kBox);
    EXPECT_TRUE(hasText(drawing, "1. X  计划 0  收到 1  相差 +1 ms"));
    EXPECT_TRUE(hasText(drawing, "2. C  计划 50  收到 58  相差 +8 ms"));
    EXPECT_TRUE(hasText(drawing, "3. C  计划 350  收到 351  相差 +1 ms  未松开"));
    EXPECT_EQ(stepLineText({4, kC, 400, std::nullopt, false}), "4. C  计划 400  未收到");
    for (const auto& text : drawing.texts) {
        EXPECT_GE(text.top, 0) << text.text;
        EXPECT_LE(text.top + text.pixelHeight, kBox.height) << text.text;
    }
}

TEST(TimelineDrawingTest, TenStepLinesFitUnderThePlotInTwoColumns) {
    TimelineView view;
    view.hasCombination = true;
    for (int step = 1; step <= 10; ++step) {
        const HotkeyValue key = 0x30 + step % 10;
        view.rows.push_back({key, {50.0 * (step - 1)}, {}});
        view.lines.push_back(
            {static_cast<std::size_t>(step), key, 50.0 * (step - 1), std::nullopt, false});
    }
    const platform::Drawing drawing = drawTimeline(view, kBox);
    int lines = 0;
    for (const auto& text : drawing.texts) {
        if (text.pixelHeight != kLineTextHeight) continue;
        ++lines;
        EXPECT_LE(text.top + text.pixelHeight, kBox.height) << text.text;
    }
    EXPECT_EQ(lines, 10);
}

TEST(TimelineDrawingTest, BeforeAnyCombinationItSaysWhatItWillShow) {
    const platform::Drawing drawing = drawTimeline({}, kBox);
    EXPECT_TRUE(drawing.rects.empty());
    EXPECT_TRUE(hasText(drawing, kNoCombinationText));
}

// The window's drawing box paints the same picture twice as large at 192 DPI: the backend gets
// every bar at twice the design pixels, and the program reads back what it set.
TEST(TimelineDrawingTest, AtScaleTwoTheBackendPaintsEveryBarAtTwiceItsPlace) {
    fake::FakeWindowSystem windows;
    auto window = windows.create(keyTimelineWindowSpec(), nullptr);
    auto& fakeWindow = static_cast<fake::FakeWindow&>(*window);
    const platform::Drawing design = drawTimeline(fixedView(), kBox);
    window->setDrawing(kTimelinePlot, design);
    EXPECT_EQ(fakeWindow.paintedDrawing(kTimelinePlot), design);
    fakeWindow.changeDpi(192);
    const platform::Drawing& device = fakeWindow.paintedDrawing(kTimelinePlot);
    ASSERT_EQ(device.rects.size(), design.rects.size());
    for (std::size_t index = 0; index < design.rects.size(); ++index) {
        const platform::Rect& at1 = design.rects[index].rect;
        const platform::Rect& at2 = device.rects[index].rect;
        EXPECT_EQ(at2, (platform::Rect{at1.left * 2, at1.top * 2, at1.width * 2, at1.height * 2}));
    }
    ASSERT_EQ(device.texts.size(), design.texts.size());
    EXPECT_EQ(device.texts[0].pixelHeight, design.texts[0].pixelHeight * 2);
    EXPECT_EQ(window->drawing(kTimelinePlot), design);
    EXPECT_EQ(fakeWindow.devicePlace(kTimelinePlot),
              (platform::Rect{0, 0, kBox.width * 2, kBox.height * 2}));
}

}  // namespace
}  // namespace km::timeline
