#pragma once

#include <string>

#include "platform/Drawing.h"
#include "timeline/KeyTimeline.h"

namespace km::timeline {

// The plot's frame within the drawing box, in design pixels: the key names left of it, the
// axis and its labels under the rows, the step lines under the axis.
inline constexpr int kPlotLeft = 44;
inline constexpr int kPlotRightMargin = 12;
inline constexpr int kPlotTop = 6;
inline constexpr int kMaxRowHeight = 24;  // the rows share what the axis and lines leave
inline constexpr int kMinRowHeight = 6;
inline constexpr int kLinesPerColumn = 5;  // more step lines go in two columns
inline constexpr int kAxisTextHeight = 10;
inline constexpr int kLineTextHeight = 11;
inline constexpr int kLineSpacing = 13;

inline constexpr platform::Rgb kOurBarColour{52, 101, 196};
inline constexpr platform::Rgb kOurOpenBarColour{150, 178, 228};  // no key-up came
inline constexpr platform::Rgb kPlayersBarColour{178, 178, 178};
inline constexpr platform::Rgb kPlannedMarkColour{208, 32, 32};
inline constexpr platform::Rgb kAxisColour{64, 64, 64};
inline constexpr platform::Rgb kTextColour{0, 0, 0};
inline constexpr platform::Rgb kMutedTextColour{120, 120, 120};

inline constexpr char kNoCombinationText[] = "按下触发键后，这里显示游戏页面收到的按键。";

// The end of the time axis: the latest planned or received moment, rounded up to a whole tick.
struct TimeAxis {
    double spanMs = 100;
    double tickMs = 20;
};
TimeAxis axisFor(const TimelineView& view);

// Where a moment lies on the plot of a drawing box `width` wide.
int xOf(double ms, const TimeAxis& axis, int width);

// "3. C  计划 350  收到 352  相差 +2 ms"; "未收到" for a step whose key never came.
std::string stepLineText(const StepLine& line);

// The whole picture of the view in a drawing box of this size.
platform::Drawing drawTimeline(const TimelineView& view, platform::Size box);

}  // namespace km::timeline
