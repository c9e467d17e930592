#include <array>
#include <string>
#include <vector>

#include "enhancement/KeyEnhancementWindow.h"
#include "platform/Conversions.h"

namespace km::enhancement {

namespace {

using platform::Rect;
using platform::Rgb;
using platform::UnitKind;
using platform::UnitSpec;

constexpr Rgb kTriggerHeadingColour{0, 255, 0};
constexpr Rgb kStepHeadingColour{0, 128, 0};
constexpr Rgb kUnitHintColour{255, 0, 0};
constexpr Rgb kWarningColour{128, 0, 0};

constexpr char kWarningText[] =
    "注意：“=”后面的键不要和任何一个主热键重复，也就是“=”前面的键重复，否则会产生意想不到的后果！"
    "就是会无限循环！！还有就是,主热键每个都要设置一个,否则也会出错(循环没搞好),"
    "被代替的键可以不填。"
    "不要按的太快了，否则也会出错！";

constexpr int kBoxWidth = 32;
constexpr int kBoxHeight = 16;
constexpr int kSignSize = 8;

// The "=" and arrow labels are 8 pixels square: in the window's 12-pixel font only a stroke of
// the glyph would show, and an 8-pixel glyph comes out as faint grey marks. They are drawn as
// strokes that fill the label; a backend that cannot draw them shows them in a font that fits.
void makeSign(UnitSpec& label) {
    label.font = platform::FontSpec{"宋体", kSignSize, false};
    label.drawnSign = true;
}

struct Point {
    int left;
    int top;
};

// Row m of the trigger boxes and the "=" after them.
constexpr std::array<Point, kMacroCount> kTriggerBoxAt{{
    {16, 39},
    {16, 63},
    {15, 87},
    {15, 111},
    {15, 135},
}};
constexpr std::array<Point, kMacroCount> kEqualsAt{{
    {53, 44},
    {53, 67},
    {53, 91},
    {53, 115},
    {53, 139},
}};

// Step s of macro m stands at kStepLeft[s] (one pixel further left from macro 3 on), kRowTop[m].
constexpr std::array<int, kMacroCount> kRowTop{39, 63, 87, 111, 135};
constexpr std::array<int, kStepsPerMacro> kStepLeft{63,  110, 157, 204, 251,
                                                    298, 345, 392, 439, 488};
constexpr int kFirstShiftedRow = 3;

// The arrow after step c of macro m: left kArrowLeft[c], top kArrowTop[c] + kArrowRowOffset[m].
constexpr int kArrowCount = kStepsPerMacro - 1;
constexpr std::array<int, kArrowCount> kArrowLeft{99, 147, 193, 239, 286, 334, 380, 428, 476};
constexpr std::array<int, kArrowCount> kArrowTop{43, 42, 44, 45, 45, 45, 45, 46, 46};
constexpr std::array<int, kMacroCount> kArrowRowOffset{0, 23, 47, 71, 95};

constexpr std::size_t at(int oneBased) {
    return static_cast<std::size_t>(oneBased - 1);
}

using platform::unit;

UnitSpec coloured(UnitSpec spec, Rgb colour) {
    spec.textColor = colour;
    return spec;
}

// The arrow between steps c and c + 1 of macro m carries the designer's number 5c + 6 - m.
std::string arrowName(int m, int c) {
    return "标签" + intToText(5 * c + 6 - m);
}

void addTriggerColumn(std::vector<UnitSpec>& units) {
    for (int m = 1; m <= kMacroCount; ++m) {
        const Point box = kTriggerBoxAt[at(m)];
        units.push_back(
            unit(macroName(m), UnitKind::HotkeyBox, {box.left, box.top, kBoxWidth, kBoxHeight}));
    }
    for (int m = 1; m <= kMacroCount; ++m) {
        const Point sign = kEqualsAt[at(m)];
        UnitSpec equals = unit("标签" + intToText(m), UnitKind::Label,
                               {sign.left, sign.top, kSignSize, kSignSize}, "=");
        makeSign(equals);
        units.push_back(std::move(equals));
    }
}

// The tag is the step number by which saving, loading and playback find the box.
void addStepGrid(std::vector<UnitSpec>& units) {
    for (int m = 1; m <= kMacroCount; ++m) {
        const int shift = m >= kFirstShiftedRow ? 1 : 0;
        for (int s = 1; s <= kStepsPerMacro; ++s) {
            UnitSpec box = unit(stepName(m, s), UnitKind::HotkeyBox,
                                {kStepLeft[at(s)] - shift, kRowTop[at(m)], kBoxWidth, kBoxHeight});
            box.tag = intToText(stepNumber(m, s));
            units.push_back(std::move(box));
        }
    }
}

void addArrowGrid(std::vector<UnitSpec>& units) {
    for (int m = 1; m <= kMacroCount; ++m) {
        for (int c = 1; c <= kArrowCount; ++c) {
            const Rect rect{kArrowLeft[at(c)], kArrowTop[at(c)] + kArrowRowOffset[at(m)], kSignSize,
                            kSignSize};
            UnitSpec arrow = unit(arrowName(m, c), UnitKind::Label, rect, "→");
            makeSign(arrow);
            units.push_back(std::move(arrow));
        }
    }
}

void addBottomRow(std::vector<UnitSpec>& units) {
    units.push_back(unit("标签51", UnitKind::Label, {12, 158, 56, 16}, "设置间隔"));
    units.push_back(unit(kDelayBox, UnitKind::EditBox, {68, 156, 57, 16}, "10"));
    units.push_back(unit("标签52", UnitKind::Label, {131, 158, 24, 16}, "毫秒"));
    units.push_back(unit(kLoadConfigButton, UnitKind::Button, {156, 153, 87, 20}, "读取上次配置"));
    units.push_back(unit(kSaveConfigButton, UnitKind::Button, {249, 153, 66, 20}, "保存配置"));
    units.push_back(unit(kRunButton, UnitKind::Button, {323, 153, 48, 20}, "执行"));
    UnitSpec stop = unit(kStopMacrosButton, UnitKind::Button, {379, 153, 48, 20}, "停止");
    stop.enabled = false;
    units.push_back(std::move(stop));
    units.push_back(coloured(unit("标签53", UnitKind::Label, {440, 159, 80, 16}, "1秒=1000毫秒"),
                             kUnitHintColour));
    UnitSpec warning =
        coloured(unit("标签54", UnitKind::Label, {13, 180, 500, 39}, kWarningText), kWarningColour);
    warning.wrap = true;
    units.push_back(std::move(warning));
}

// The hotkey boxes start empty here; the start-up step gives the triggers their keys.
std::vector<UnitSpec> units() {
    std::vector<UnitSpec> units;
    units.push_back(unit(kCloseWindowButton, UnitKind::Button, {452, 4, 56, 20}, "关闭窗口"));
    units.push_back(coloured(unit("标签55", UnitKind::Label, {17, 19, 40, 16}, "主热键"),
                             kTriggerHeadingColour));
    units.push_back(coloured(unit("标签56", UnitKind::Label, {250, 20, 64, 16}, "被代替的键"),
                             kStepHeadingColour));
    addTriggerColumn(units);
    addStepGrid(units);
    addArrowGrid(units);
    addBottomRow(units);
    return units;
}

platform::WindowSpec buildSpec() {
    platform::WindowSpec spec;
    spec.name = kKeyEnhancementWindowName;
    spec.caption = kKeyEnhancementCaption;
    spec.frame = platform::Frame::Borderless;
    spec.outerSize = {532, 227};
    spec.taskbarButton = false;
    spec.units = units();
    return spec;
}

}  // namespace

const platform::WindowSpec& keyEnhancementWindowSpec() {
    static const platform::WindowSpec spec = buildSpec();
    return spec;
}

}  // namespace km::enhancement
