#include "timeline/TimelineDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/KeyCaps.h"

namespace km::timeline {
namespace {

using platform::DrawnLine;
using platform::DrawnRect;
using platform::DrawnText;

std::string keyName(HotkeyValue key) {
    return keys::keyCapName(key).value_or(keys::unnamedKeyCap(key));
}

std::string wholeMs(double ms) {
    return std::to_string(static_cast<long long>(std::lround(ms)));
}

constexpr int kAxisBlock = 4 + kAxisTextHeight + 6;  // the axis line, its labels, a gap

// How many step lines stand under each other: all of them, or half in each of two columns.
std::size_t lineRowsFor(std::size_t lines) {
    return lines <= static_cast<std::size_t>(kLinesPerColumn) ? lines : (lines + 1) / 2;
}

// The rows share the height that the axis and the step lines under them leave.
int rowHeightFor(std::size_t rows, std::size_t lineRows, int boxHeight) {
    if (rows == 0) return kMaxRowHeight;
    const int left =
        boxHeight - kPlotTop - kAxisBlock - static_cast<int>(lineRows) * kLineSpacing - 4;
    return std::clamp(left / static_cast<int>(rows), kMinRowHeight, kMaxRowHeight);
}

void drawRow(platform::Drawing& drawing, const KeyRow& row, int top, int height,
             const TimeAxis& axis, int width) {
    drawing.texts.push_back({4, top + (height - kAxisTextHeight) / 2, keyName(row.key), kTextColour,
                             std::min(kAxisTextHeight, height)});
    const int barTop = top + 2;
    const int barHeight = std::max(2, height - 4);
    for (const ReceivedBar& bar : row.bars) {
        const int left = xOf(bar.downMs, axis, width);
        const int right = bar.upMs ? xOf(*bar.upMs, axis, width) : xOf(axis.spanMs, axis, width);
        const platform::Rgb colour =
            !bar.ours ? kPlayersBarColour : (bar.upMs ? kOurBarColour : kOurOpenBarColour);
        drawing.rects.push_back({{left, barTop, std::max(1, right - left), barHeight}, colour});
    }
    for (const double planned : row.plannedMs) {
        const int x = xOf(planned, axis, width);
        drawing.lines.push_back({x, top, x, top + height, kPlannedMarkColour, 1});
    }
}

void drawAxis(platform::Drawing& drawing, int y, const TimeAxis& axis, int width) {
    drawing.lines.push_back({kPlotLeft, y, xOf(axis.spanMs, axis, width), y, kAxisColour, 1});
    const int ticks = static_cast<int>(std::lround(axis.spanMs / axis.tickMs));
    for (int tick = 0; tick <= ticks; ++tick) {
        const double ms = tick * axis.tickMs;
        const int x = xOf(ms, axis, width);
        drawing.lines.push_back({x, y, x, y + 3, kAxisColour, 1});
        const std::string label = wholeMs(ms);
        const int labelWidth = static_cast<int>(label.size()) * kAxisTextHeight / 2;
        // Centred under its tick, but the last one ends inside the box, where a frame of the
        // system's may take a pixel or two of the box's width.
        const int left = std::min(x - labelWidth / 2, width - labelWidth - 4);
        drawing.texts.push_back({left, y + 4, label, kAxisColour, kAxisTextHeight});
    }
    drawing.texts.push_back({4, y + 4, "毫秒", kAxisColour, kAxisTextHeight});
}

}  // namespace

TimeAxis axisFor(const TimelineView& view) {
    double latest = 0;
    for (const KeyRow& row : view.rows) {
        for (const double planned : row.plannedMs) latest = std::max(latest, planned);
        for (const ReceivedBar& bar : row.bars)
            latest = std::max({latest, bar.downMs, bar.upMs.value_or(bar.downMs)});
    }
    constexpr std::array<double, 9> kTicks{10, 20, 50, 100, 200, 250, 500, 1000, 2000};
    const double wanted = std::max(latest + 1, 50.0);
    for (const double tick : kTicks) {
        if (wanted / tick <= 8) return {std::ceil(wanted / tick) * tick, tick};
    }
    return {std::ceil(wanted / 5000) * 5000, 5000};
}

int xOf(double ms, const TimeAxis& axis, int width) {
    const int plotWidth = std::max(1, width - kPlotLeft - kPlotRightMargin);
    const double clamped = std::clamp(ms, 0.0, axis.spanMs);
    return kPlotLeft + static_cast<int>(std::lround(clamped * plotWidth / axis.spanMs));
}

std::string stepLineText(const StepLine& line) {
    std::string text =
        std::to_string(line.step) + ". " + keyName(line.key) + "  计划 " + wholeMs(line.plannedMs);
    if (!line.receivedMs) return text + "  未收到";
    const long long difference = std::lround(*line.receivedMs) - std::lround(line.plannedMs);
    text += "  收到 " + wholeMs(*line.receivedMs) + "  相差 " + (difference >= 0 ? "+" : "") +
            std::to_string(difference) + " ms";
    if (!line.released) text += "  未松开";
    return text;
}

platform::Drawing drawTimeline(const TimelineView& view, platform::Size box) {
    platform::Drawing drawing;
    if (!view.hasCombination) {
        drawing.texts.push_back({12, box.height / 2 - kLineTextHeight, kNoCombinationText,
                                 kMutedTextColour, kLineTextHeight});
        return drawing;
    }
    const TimeAxis axis = axisFor(view);
    const std::size_t count = view.lines.size();
    const std::size_t columnRows = lineRowsFor(count);
    const int rowHeight = rowHeightFor(view.rows.size(), columnRows, box.height);
    int top = kPlotTop;
    for (const KeyRow& row : view.rows) {
        drawRow(drawing, row, top, rowHeight, axis, box.width);
        top += rowHeight;
    }
    drawAxis(drawing, top + 1, axis, box.width);
    const int linesTop = top + kAxisBlock;
    for (std::size_t index = 0; index < count; ++index) {
        const int column = columnRows == 0 ? 0 : static_cast<int>(index / columnRows);
        const int row = columnRows == 0 ? 0 : static_cast<int>(index % columnRows);
        const StepLine& line = view.lines[index];
        drawing.texts.push_back(
            {4 + column * (box.width / 2), linesTop + row * kLineSpacing, stepLineText(line),
             line.receivedMs ? kTextColour : kPlannedMarkColour, kLineTextHeight});
    }
    return drawing;
}

}  // namespace km::timeline
