#include <array>
#include <string>
#include <vector>

#include "engine/BindingSlots.h"
#include "platform/Conversions.h"
#include "settings_window/KeySettingsWindow.h"

namespace km::settings_window {

namespace {

using platform::Rect;
using platform::UnitKind;
using platform::UnitSpec;

constexpr platform::Rgb kHintColour{0, 0, 255};
constexpr int kRowHeight = 16;

// One caption, "=" and box per row, in the two upper groups.
struct SimpleRow {
    int y;
    const char* caption;
    int slot;
};

struct SimpleColumns {
    int captionX, captionWidth;
    int equalsX;
    int boxX, boxWidth;
};

constexpr SimpleColumns kBasicColumns{24, 40, 71, 91, 37};
constexpr std::array<SimpleRow, 5> kBasicRows{{
    {37, "攻击", 1},
    {63, "跳跃", 2},
    {87, "跳踢", 3},
    {112, "左冲刺", 4},
    {136, "右冲刺", 5},
}};

constexpr SimpleColumns kSkillColumns{194, 8, 208, 224, 40};
constexpr std::array<SimpleRow, 5> kSkillRows{{
    {32, "A", 6},
    {57, "S", 7},
    {83, "D", 8},
    {109, "Q", 9},
    {136, "W", 10},
}};

// A trigger box, "=", then three game-key boxes joined by "+", in the two combination groups.
// The game-key boxes are listed as they stand on screen, left to right.
struct ComboRow {
    const char* number;
    int triggerSlot;
    int triggerY;
    std::array<int, 3> gameSlots;
    int gameY;
};

struct ComboGroup {
    int headerY;
    const char* columnHeader;
    int columnHeaderX, columnHeaderWidth;
    std::array<ComboRow, 2> rows;
};

constexpr std::array<ComboGroup, 2> kComboGroups{{
    {184,
     "组合功能(同时按下)",
     120,
     120,
     {{{"1.", 11, 208, {12, 13, 14}, 208}, {"2.", 15, 232, {16, 17, 18}, 230}}}},
    {288,
     "组合功能(逐个按)",
     136,
     104,
     {{{"1.", 26, 312, {24, 23, 22}, 312}, {"2.", 25, 336, {19, 20, 21}, 334}}}},
}};

constexpr int kComboBoxWidth = 40;
constexpr int kTriggerX = 48;
constexpr int kRowNumberX = 29;
constexpr int kComboEqualsX = 93;
constexpr std::array<int, 3> kGameKeyX{104, 165, 232};
constexpr std::array<int, 2> kPlusX{146, 212};

struct GroupBox {
    const char* name;
    Rect rect;
    const char* caption;
};

constexpr std::array<GroupBox, 5> kGroups{{
    {"分组框2", {16, 8, 120, 152}, "基本键位"},
    {"分组框1", {176, 8, 104, 152}, "技能快捷键"},
    {"分组框3", {16, 168, 264, 96}, "自定义组合键1"},
    {"分组框5", {16, 272, 264, 96}, "自定义组合键2"},
    {"分组框4", {16, 400, 272, 48}, ""},
}};

using platform::unit;

// The labels carry the designer's numbered default names, in the order they are listed.
class UnitList {
  public:
    void label(Rect rect, std::string caption) {
        units_.push_back(
            unit("标签" + intToText(++labels_), UnitKind::Label, rect, std::move(caption)));
    }
    void box(int slot, Rect rect) {
        units_.push_back(unit(engine::slotName(slot), UnitKind::HotkeyBox, rect));
    }
    void add(UnitSpec spec) { units_.push_back(std::move(spec)); }
    std::vector<UnitSpec> take() { return std::move(units_); }

  private:
    std::vector<UnitSpec> units_;
    int labels_ = 0;
};

void addSimpleRows(UnitList& list, const SimpleColumns& columns,
                   const std::array<SimpleRow, 5>& rows) {
    for (const SimpleRow& row : rows) {
        list.label({columns.captionX, row.y, columns.captionWidth, kRowHeight}, row.caption);
        list.label({columns.equalsX, row.y, 8, kRowHeight}, "=");
        list.box(row.slot, {columns.boxX, row.y, columns.boxWidth, kRowHeight});
    }
}

void addComboGroup(UnitList& list, const ComboGroup& group) {
    list.label({kTriggerX, group.headerY, 24, kRowHeight}, "热键");
    list.label({group.columnHeaderX, group.headerY, group.columnHeaderWidth, kRowHeight},
               group.columnHeader);
    for (const ComboRow& row : group.rows) {
        list.label({kRowNumberX, row.triggerY, 16, kRowHeight}, row.number);
        list.box(row.triggerSlot, {kTriggerX, row.triggerY, kComboBoxWidth, kRowHeight});
        list.label({kComboEqualsX, row.triggerY, 8, kRowHeight}, "=");
        for (std::size_t column = 0; column < kGameKeyX.size(); ++column) {
            list.box(row.gameSlots[column],
                     {kGameKeyX[column], row.gameY, kComboBoxWidth, kRowHeight});
        }
        for (int plusX : kPlusX) list.label({plusX, row.gameY, 16, kRowHeight}, "+");
    }
}

std::vector<UnitSpec> units() {
    UnitList list;
    list.add(unit(kSaveButton, UnitKind::Button, {88, 376, 128, 24}, "保存键设置"));
    addSimpleRows(list, kBasicColumns, kBasicRows);
    addSimpleRows(list, kSkillColumns, kSkillRows);
    for (const ComboGroup& group : kComboGroups) addComboGroup(list, group);
    list.label({24, 416, 256, 24},
               "改键时，最好不要和已知键位冲突，或和系统默认按键冲突，否则达不到效果。");
    std::vector<UnitSpec> result = list.take();
    result.back().textColor = kHintColour;
    result.back().wrap = true;
    // Group boxes are siblings at the bottom of the stacking order, not parents, so every unit
    // keeps the client-area position the designer gives it.
    for (const GroupBox& group : kGroups) {
        result.push_back(unit(group.name, UnitKind::GroupBox, group.rect, group.caption));
    }
    return result;
}

platform::WindowSpec buildSpec() {
    platform::WindowSpec spec;
    spec.name = kKeySettingsWindowName;
    spec.caption = kKeySettingsCaption;
    spec.frame = platform::Frame::FixedDialog;
    spec.outerSize = {300, 488};
    spec.initialFocus = engine::slotName(1);
    spec.units = units();
    return spec;
}

}  // namespace

const platform::WindowSpec& keySettingsWindowSpec() {
    static const platform::WindowSpec spec = buildSpec();
    return spec;
}

}  // namespace km::settings_window
