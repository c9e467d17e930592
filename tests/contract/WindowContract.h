#pragma once

// The promises of platform::Window, the same for every backend. A backend's test file includes
// this header, defines a rig and instantiates the suite:
//
//   struct MyRig {
//       std::unique_ptr<platform::Window> create(const platform::WindowSpec&,
//                                                const platform::Window* owner);
//       // The user's acts, delivered the way the system delivers them; each returns once the
//       // window has handled it.
//       void click(platform::Window&, std::string_view unit);
//       void closeBox(platform::Window&);
//       void chooseMenu(platform::Window&, std::string_view itemCaption);
//       // The check mark the item shows on the screen.
//       bool shownChecked(platform::Window&, std::string_view itemCaption);
//       void dragSlider(platform::Window&, std::string_view slider, int position);
//       // Enter or Esc reaching the window where no unit takes it.
//       void dialogKey(platform::Window&, platform::DialogKey key);
//       // The window moved to a monitor of this DPI; where a unit is, in device pixels.
//       void changeDpi(platform::Window&, int dpi);
//       platform::Rect devicePlace(platform::Window&, std::string_view unit);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyBackend, WindowContract, MyRig);
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Window.h"
#include "platform/core/WindowCore.h"

namespace km::platform {

// Rectangles print as their four numbers in failure messages.
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.width << ", " << rect.height
         << "}";
}

}  // namespace km::platform

namespace km::contract {

// A window with a unit of every kind the program's windows use, modelled on the main window:
// children listed before their parents, a child at a negative offset, a hidden slider whose
// table position lies outside its range.
inline platform::WindowSpec everyKindWindow() {
    using platform::unit;
    using platform::UnitKind;
    using platform::UnitSpec;
    platform::WindowSpec spec;
    spec.name = "测试窗口";
    spec.caption = "Vantorel V2.1版";
    spec.frame = platform::Frame::FixedMain;
    spec.outerSize = {640, 480};
    spec.menus = {
        {"主菜单",
         {{"启动", "F10"}, {"输入文字时暂停改键", "", true}, {"-", ""}, {"键位设置", "F8"}},
         false},
        {"托盘菜单", {{"显示主窗口", ""}, {"退出", ""}}, true}};
    UnitSpec slider = unit("滑块条1", UnitKind::Slider, {0, 0, 100, 20});
    slider.visible = false;
    slider.rangeMin = 128;
    slider.rangeMax = 255;
    slider.position = 300;
    UnitSpec status = unit("状态条1", UnitKind::StatusBar, {0, 0, 0, 20});
    status.statusParts = {{60, "当前状态"}, {90, "等待改键中..."}, {25, ""}};
    UnitSpec stop = unit("停止改键", UnitKind::Button, {5, 31, 96, 20}, "停止改键(F12)", "按钮栏");
    stop.enabled = false;
    spec.units = {
        unit("启动改键", UnitKind::Button, {5, 9, 96, 20}, "启动改键(F10)", "按钮栏"),
        stop,
        unit("按钮栏", UnitKind::CaptionlessGroup, {500, 360, 108, 56}),
        unit("最小化", UnitKind::FlatButton, {620, 0, 15, 15}, "-"),
        unit("小导航条", UnitKind::ImageButton, {600, 0, 18, 51}, "tab"),
        unit("消息页面", UnitKind::BrowserPane, {-7, -16, 208, 35}, "about:blank", "滚动消息"),
        unit("滚动消息", UnitKind::CaptionlessGroup, {200, 400, 182, 16}),
        status,
        slider,
        unit("分组框2", UnitKind::GroupBox, {16, 8, 120, 152}, "基本键位"),
        unit("key1", UnitKind::HotkeyBox, {75, 29, 37, 16}, "", "分组框2"),
        unit("标签2", UnitKind::Label, {8, 29, 40, 16}, "攻击", "分组框2"),
        unit("标签1", UnitKind::Label, {0, 0, 16, 16}),
        unit("延迟", UnitKind::EditBox, {68, 170, 57, 16}, "10"),
        unit("简单超文本框1", UnitKind::HypertextBox, {150, 5, 300, 200}, "<b>帮助</b>"),
        unit("时间线", UnitKind::DrawingBox, {150, 210, 300, 120}),
    };
    return spec;
}

struct Record {
    std::string unit;
    std::int32_t argument;
    friend bool operator==(const Record&, const Record&) = default;
    friend void PrintTo(const Record& r, std::ostream* out) { *out << r.unit << ":" << r.argument; }
};

template <typename Rig>
class WindowContract : public testing::Test {
  protected:
    void SetUp() override {
        tested = rig.create(everyKindWindow(), nullptr);
        ASSERT_NE(tested, nullptr);
    }

    // Every event of the given kind, with the name it was raised under and its argument.
    void record(std::string_view unit, platform::Event event) {
        std::string name(unit);
        tested->on(unit, event, [this, name](std::int32_t argument) {
            records.push_back({name, argument});
        });
    }

    Rig rig;
    std::unique_ptr<platform::Window> tested;
    std::vector<Record> records;
};

TYPED_TEST_SUITE_P(WindowContract);

using platform::Event;
using platform::Rect;

// --- Places ---

TYPED_TEST_P(WindowContract, UnitsSitWhereTheTableSaysWhateverTheOrderOfParents) {
    struct Case {
        const char* unit;
        Rect rect;
    };
    const Case cases[] = {
        {"启动改键", {5, 9, 96, 20}},
        {"停止改键", {5, 31, 96, 20}},
        {"按钮栏", {500, 360, 108, 56}},
        {"消息页面", {-7, -16, 208, 35}},
        {"key1", {75, 29, 37, 16}},
        {"延迟", {68, 170, 57, 16}},
        {"简单超文本框1", {150, 5, 300, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(this->tested->bounds(c.unit), c.rect) << c.unit;
        EXPECT_TRUE(this->tested->unitHandle(c.unit)) << c.unit;
    }
    EXPECT_EQ(this->tested->bounds("没有这个"), Rect{});
}

TYPED_TEST_P(WindowContract, SetBoundsMovesAUnitOrTheWindowAndReadsBack) {
    this->tested->setBounds("按钮栏", {10, 20, 108, 56});
    EXPECT_EQ(this->tested->bounds("按钮栏"), (Rect{10, 20, 108, 56}));
    EXPECT_EQ(this->tested->bounds("启动改键"), (Rect{5, 9, 96, 20}));  // relative to its group

    const Rect outer = this->tested->bounds("");
    EXPECT_EQ(outer.width, 640);
    EXPECT_EQ(outer.height, 480);
    this->tested->setBounds("", {100, -20, 640, 480});  // above the screen, as the main window can
    EXPECT_EQ(this->tested->bounds(""), (Rect{100, -20, 640, 480}));
}

TYPED_TEST_P(WindowContract, UnitsScaleWithTheWindowsDpiAndKeepTheirDesignBounds) {
    this->tested->setBounds("按钮栏", {11, 21, 108, 56});
    this->rig.changeDpi(*this->tested, 192);

    EXPECT_EQ(this->rig.devicePlace(*this->tested, "启动改键"), (Rect{10, 18, 192, 40}));
    EXPECT_EQ(this->rig.devicePlace(*this->tested, "按钮栏"), (Rect{22, 42, 216, 112}));
    EXPECT_EQ(this->tested->bounds("启动改键"), (Rect{5, 9, 96, 20}));
    EXPECT_EQ(this->tested->bounds("按钮栏"), (Rect{11, 21, 108, 56}));
    EXPECT_EQ(this->tested->bounds("消息页面"), (Rect{-7, -16, 208, 35}));

    this->rig.changeDpi(*this->tested, 144);
    EXPECT_EQ(this->rig.devicePlace(*this->tested, "启动改键"), (Rect{8, 14, 144, 30}));
    EXPECT_EQ(this->tested->bounds("启动改键"), (Rect{5, 9, 96, 20}));
}

// --- Content and state ---

TYPED_TEST_P(WindowContract, CaptionsAndTextsReadBackAndTheEmptyNameIsTheWindow) {
    auto& window = *this->tested;
    EXPECT_EQ(window.caption(), "Vantorel V2.1版");
    EXPECT_EQ(window.text(""), "Vantorel V2.1版");
    EXPECT_EQ(window.text("启动改键"), "启动改键(F10)");
    EXPECT_EQ(window.text("标签2"), "攻击");
    EXPECT_EQ(window.text("延迟"), "10");
    EXPECT_EQ(window.text("简单超文本框1"), "<b>帮助</b>");

    window.setCaption("Vantorel V2.1版 改键中");
    window.setText("标签1", "≠→");
    EXPECT_EQ(window.caption(), "Vantorel V2.1版 改键中");
    EXPECT_EQ(window.text("标签1"), "≠→");
    window.setText("", "已经取消改键");
    EXPECT_EQ(window.caption(), "已经取消改键");
}

TYPED_TEST_P(WindowContract, EnabledStatesFollowTheTableAndTheCallsAlsoForTheWindow) {
    auto& window = *this->tested;
    EXPECT_TRUE(window.isEnabled("启动改键"));
    EXPECT_FALSE(window.isEnabled("停止改键"));
    window.setEnabled("启动改键", false);
    window.setEnabled("停止改键", true);
    EXPECT_FALSE(window.isEnabled("启动改键"));
    EXPECT_TRUE(window.isEnabled("停止改键"));

    EXPECT_TRUE(window.isEnabled(""));
    window.setEnabled("", false);
    EXPECT_FALSE(window.isEnabled(""));
    EXPECT_TRUE(window.isEnabled("停止改键"));  // the units keep their own state
    window.setEnabled("", true);
    EXPECT_TRUE(window.isEnabled(""));
}

TYPED_TEST_P(WindowContract, HandlesAreTheirOwnAndTheEmptyNameIsTheWindow) {
    auto other = this->rig.create(everyKindWindow(), nullptr);
    ASSERT_NE(other, nullptr);
    auto& window = *this->tested;
    EXPECT_TRUE(window.handle());
    EXPECT_EQ(window.unitHandle(""), window.handle());
    EXPECT_NE(window.unitHandle("标签1"), window.handle());
    EXPECT_NE(window.unitHandle("标签1"), window.unitHandle("标签2"));
    EXPECT_NE(window.unitHandle("标签1"), other->unitHandle("标签1"));
    EXPECT_NE(window.handle(), other->handle());
    EXPECT_FALSE(window.unitHandle("没有这个单元"));
}

TYPED_TEST_P(WindowContract, StatusBarHasThePartsOfTheTableAndRefusesOthers) {
    auto& window = *this->tested;
    EXPECT_EQ(window.statusText("状态条1", 0), "当前状态");
    EXPECT_EQ(window.statusText("状态条1", 1), "等待改键中...");
    EXPECT_EQ(window.statusText("状态条1", 2), "");
    window.setStatusText("状态条1", 2, "ON");
    window.setStatusText("状态条1", 3, "beyond");
    window.setStatusText("状态条1", -1, "before");
    window.setStatusText("标签1", 0, "not a bar");
    EXPECT_EQ(window.statusText("状态条1", 2), "ON");
    EXPECT_EQ(window.statusText("状态条1", 3), "");
    EXPECT_EQ(window.statusText("状态条1", -1), "");
    EXPECT_EQ(window.statusText("状态条1", 0), "当前状态");
    EXPECT_EQ(window.statusText("标签1", 0), "");
    EXPECT_EQ(window.text("标签1"), "");
}

TYPED_TEST_P(WindowContract, SliderKeepsItsRangeAndReportsOnlyRealMoves) {
    this->record("滑块条1", Event::PositionChanged);
    auto& window = *this->tested;
    EXPECT_EQ(window.sliderPosition("滑块条1"), 255);  // the table's 300, within the range
    struct Case {
        int requested;
        int kept;
    };
    const Case cases[] = {{265, 255}, {245, 245}, {245, 245}, {135, 135},
                          {125, 128}, {-5, 128},  {200, 200}, {999, 255}};
    for (const Case& c : cases) {
        window.setSliderPosition("滑块条1", c.requested);
        EXPECT_EQ(window.sliderPosition("滑块条1"), c.kept) << c.requested;
    }
    // 265 and the repeated 245 and -5 left the position as it was.
    EXPECT_EQ(this->records, (std::vector<Record>{{"滑块条1", 245},
                                                  {"滑块条1", 135},
                                                  {"滑块条1", 128},
                                                  {"滑块条1", 200},
                                                  {"滑块条1", 255}}));
}

TYPED_TEST_P(WindowContract, UserDraggingTheSliderReportsWhereItStopsOnce) {
    this->record("滑块条1", Event::PositionChanged);
    this->rig.dragSlider(*this->tested, "滑块条1", 200);
    this->rig.dragSlider(*this->tested, "滑块条1", 200);
    this->tested->setSliderPosition("滑块条1", 200);  // where the user left it: no move
    this->rig.dragSlider(*this->tested, "滑块条1", 150);

    EXPECT_EQ(this->tested->sliderPosition("滑块条1"), 150);
    EXPECT_EQ(this->records, (std::vector<Record>{{"滑块条1", 200}, {"滑块条1", 150}}));
}

TYPED_TEST_P(WindowContract, OpacityReadsBackWithinItsRange) {
    auto& window = *this->tested;
    EXPECT_EQ(window.opacity(), 255);
    for (int level : {225, 128, 255, 0}) {
        window.setOpacity(level);
        EXPECT_EQ(window.opacity(), level);
    }
    window.setOpacity(300);
    EXPECT_EQ(window.opacity(), 255);
    window.setOpacity(-5);
    EXPECT_EQ(window.opacity(), 0);
}

TYPED_TEST_P(WindowContract, HotkeyBoxHoldsItsValueAndOtherUnitsHoldNone) {
    auto& window = *this->tested;
    EXPECT_EQ(window.hotkeyValue("key1"), 0);
    window.setHotkeyValue("key1", 0x4A);
    window.setHotkeyValue("延迟", 0x4B);
    EXPECT_EQ(window.hotkeyValue("key1"), 0x4A);
    EXPECT_EQ(window.hotkeyValue("延迟"), 0);
    EXPECT_EQ(window.text("延迟"), "10");
}

TYPED_TEST_P(WindowContract, DrawingBoxReadsBackItsDrawingAndOtherUnitsTakeNone) {
    auto& window = *this->tested;
    EXPECT_EQ(window.drawing("时间线"), platform::Drawing{});
    platform::Drawing drawing;
    drawing.rects = {{{10, 20, 30, 8}, {52, 101, 196}}};
    drawing.lines = {{40, 0, 40, 100, {208, 32, 32}, 1}};
    drawing.texts = {{4, 100, "1. X  计划 0  收到 1  相差 +1 ms", {0, 0, 0}, 11}};
    window.setDrawing("时间线", drawing);
    window.setDrawing("延迟", drawing);
    EXPECT_EQ(window.drawing("时间线"), drawing);
    EXPECT_EQ(window.drawing("延迟"), platform::Drawing{});
    EXPECT_EQ(window.text("延迟"), "10");
    EXPECT_EQ(window.bounds("时间线"), (Rect{150, 210, 300, 120}));
}

TYPED_TEST_P(WindowContract, NamesTheWindowDoesNotHaveReadAsEmptyAndIgnoreWrites) {
    auto& window = *this->tested;
    window.setText("没有", "x");
    window.setStatusText("没有", 1, "x");
    window.setEnabled("没有", true);
    window.setHotkeyValue("没有", 0x41);
    window.setSliderPosition("没有", 5);
    window.setBrowserAddress("没有", "https://example.com/");

    EXPECT_EQ(window.text("没有"), "");
    EXPECT_EQ(window.statusText("没有", 1), "");
    EXPECT_FALSE(window.isEnabled("没有"));
    EXPECT_EQ(window.hotkeyValue("没有"), 0);
    EXPECT_EQ(window.sliderPosition("没有"), 0);
    EXPECT_EQ(window.caption(), "Vantorel V2.1版");
}

TYPED_TEST_P(WindowContract, ShowAndHide) {
    auto& window = *this->tested;
    EXPECT_FALSE(window.isVisible());  // until the program has bound its handlers
    window.show();
    EXPECT_TRUE(window.isVisible());
    window.hide();
    EXPECT_FALSE(window.isVisible());
}

// --- Events ---

TYPED_TEST_P(WindowContract, ButtonsOfEveryKindRaiseClickButNotWhenDisabled) {
    for (const char* name : {"启动改键", "最小化", "小导航条", "停止改键", "标签2"})
        this->record(name, Event::Click);
    this->rig.click(*this->tested, "启动改键");  // inside a group
    this->rig.click(*this->tested, "最小化");
    this->rig.click(*this->tested, "小导航条");
    this->rig.click(*this->tested, "标签2");     // a label is no button
    this->rig.click(*this->tested, "停止改键");  // disabled by the table
    this->tested->setEnabled("最小化", false);
    this->rig.click(*this->tested, "最小化");

    EXPECT_EQ(this->records,
              (std::vector<Record>{{"启动改键", 0}, {"最小化", 0}, {"小导航条", 0}}));
}

TYPED_TEST_P(WindowContract, RebindingReplacesTheHandler) {
    int first = 0;
    int second = 0;
    this->tested->on("启动改键", Event::Click, [&first](std::int32_t) { ++first; });
    this->tested->on("启动改键", Event::Click, [&second](std::int32_t) { ++second; });
    this->rig.click(*this->tested, "启动改键");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TYPED_TEST_P(WindowContract, HandlerMayRebindItselfWhileItRuns) {
    std::vector<std::string> ran;
    this->tested->on("启动改键", Event::Click, [&](std::int32_t) {
        ran.push_back("first");
        this->tested->on("启动改键", Event::Click, [&](std::int32_t) { ran.push_back("second"); });
        ran.push_back("first, after rebinding");
    });
    this->rig.click(*this->tested, "启动改键");
    this->rig.click(*this->tested, "启动改键");
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first, after rebinding", "second"}));
}

TYPED_TEST_P(WindowContract, MenuItemsRaiseMenuCommandUnderTheirCaption) {
    this->record("键位设置", Event::MenuCommand);
    this->record("退出", Event::MenuCommand);
    this->rig.chooseMenu(*this->tested, "键位设置");
    this->rig.chooseMenu(*this->tested, "退出");
    EXPECT_EQ(this->records, (std::vector<Record>{{"键位设置", 0}, {"退出", 0}}));
}

TYPED_TEST_P(WindowContract, CheckableItemShowsTheMarkTheProgramSetsAndChoosingItLeavesIt) {
    constexpr char kItem[] = "输入文字时暂停改键";
    this->record(kItem, Event::MenuCommand);
    EXPECT_FALSE(this->tested->isMenuChecked(kItem));
    EXPECT_FALSE(this->rig.shownChecked(*this->tested, kItem));

    this->tested->setMenuChecked(kItem, true);
    EXPECT_TRUE(this->tested->isMenuChecked(kItem));
    EXPECT_TRUE(this->rig.shownChecked(*this->tested, kItem));

    this->rig.chooseMenu(*this->tested, kItem);
    EXPECT_EQ(this->records, (std::vector<Record>{{kItem, 0}}));
    EXPECT_TRUE(this->tested->isMenuChecked(kItem));
    EXPECT_TRUE(this->rig.shownChecked(*this->tested, kItem));

    this->tested->setMenuChecked(kItem, false);
    EXPECT_FALSE(this->rig.shownChecked(*this->tested, kItem));
    // Items that are not checkable take no mark.
    this->tested->setMenuChecked("启动", true);
    EXPECT_FALSE(this->tested->isMenuChecked("启动"));
    EXPECT_FALSE(this->rig.shownChecked(*this->tested, "启动"));
}

// --- Lifetime ---

TYPED_TEST_P(WindowContract, DestroyRaisesDestroyingOnceWhileTheUnitsStillShow) {
    auto& window = *this->tested;
    int destroying = 0;
    std::string shownWhileDestroying;
    window.on("", Event::Destroying, [&](std::int32_t) {
        ++destroying;
        shownWhileDestroying = window.text("启动改键");
        window.destroy();  // again, from inside: no second event
    });
    window.destroy();
    window.destroy();
    this->rig.closeBox(window);

    EXPECT_EQ(destroying, 1);
    EXPECT_EQ(shownWhileDestroying, "启动改键(F10)");
    EXPECT_TRUE(window.isDestroyed());
    EXPECT_FALSE(window.handle());
    EXPECT_FALSE(window.unitHandle("启动改键"));
    EXPECT_EQ(window.caption(), "");  // a destroyed window reads as empty
    EXPECT_FALSE(window.isVisible());
    this->tested.reset();
    EXPECT_EQ(destroying, 1);
}

TYPED_TEST_P(WindowContract, LettingGoOfALiveWindowRaisesNothing) {
    int destroying = 0;
    this->tested->on("", Event::Destroying, [&](std::int32_t) { ++destroying; });
    this->tested.reset();
    EXPECT_EQ(destroying, 0);
}

TYPED_TEST_P(WindowContract, CloseWithoutAHandlerDestroysAndWithOneAsksIt) {
    auto& window = *this->tested;
    int destroying = 0;
    int asked = 0;
    window.on("", Event::Destroying, [&](std::int32_t) { ++destroying; });
    window.on("", Event::CloseRequested, [&](std::int32_t) { ++asked; });
    this->rig.closeBox(window);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window.isDestroyed());

    window.on("", Event::CloseRequested, [&](std::int32_t) { window.destroy(); });
    this->rig.closeBox(window);
    EXPECT_TRUE(window.isDestroyed());
    EXPECT_EQ(destroying, 1);

    auto unbound = this->rig.create(everyKindWindow(), nullptr);
    ASSERT_NE(unbound, nullptr);
    this->rig.closeBox(*unbound);
    EXPECT_TRUE(unbound->isDestroyed());
}

TYPED_TEST_P(WindowContract, ClickHandlerMayDestroyTheWindow) {
    int destroying = 0;
    this->tested->on("", Event::Destroying, [&](std::int32_t) { ++destroying; });
    this->tested->on("启动改键", Event::Click, [this](std::int32_t) { this->tested->destroy(); });
    this->rig.click(*this->tested, "启动改键");
    EXPECT_TRUE(this->tested->isDestroyed());
    EXPECT_EQ(destroying, 1);
}

// Enter clicks the table's default button while it is enabled; Esc asks to close a window whose
// table says so; a window that says neither takes neither.
TYPED_TEST_P(WindowContract, EnterClicksTheDefaultButtonAndEscAsksToClose) {
    platform::WindowSpec dialog = everyKindWindow();
    dialog.closeOnEscape = true;
    for (platform::UnitSpec& unit : dialog.units) {
        if (unit.name == "启动改键") unit.defaultButton = true;
    }
    for (const bool asDialog : {true, false}) {
        auto window = this->rig.create(asDialog ? dialog : everyKindWindow(), nullptr);
        ASSERT_NE(window, nullptr);
        std::vector<std::string> seen;
        window->on("启动改键", Event::Click, [&](std::int32_t) { seen.push_back("click"); });
        window->on("", Event::CloseRequested, [&](std::int32_t) { seen.push_back("close"); });
        this->rig.dialogKey(*window, platform::DialogKey::Enter);
        this->rig.dialogKey(*window, platform::DialogKey::Escape);
        window->setEnabled("启动改键", false);
        this->rig.dialogKey(*window, platform::DialogKey::Enter);
        EXPECT_EQ(seen, asDialog ? (std::vector<std::string>{"click", "close"})
                                 : std::vector<std::string>{})
            << (asDialog ? "dialog" : "plain window");
        EXPECT_FALSE(window->isDestroyed());
    }
}

REGISTER_TYPED_TEST_SUITE_P(
    WindowContract, UnitsSitWhereTheTableSaysWhateverTheOrderOfParents,
    SetBoundsMovesAUnitOrTheWindowAndReadsBack, UnitsScaleWithTheWindowsDpiAndKeepTheirDesignBounds,
    CaptionsAndTextsReadBackAndTheEmptyNameIsTheWindow,
    EnabledStatesFollowTheTableAndTheCallsAlsoForTheWindow,
    HandlesAreTheirOwnAndTheEmptyNameIsTheWindow, StatusBarHasThePartsOfTheTableAndRefusesOthers,
    SliderKeepsItsRangeAndReportsOnlyRealMoves, UserDraggingTheSliderReportsWhereItStopsOnce,
    OpacityReadsBackWithinItsRange, HotkeyBoxHoldsItsValueAndOtherUnitsHoldNone,
    DrawingBoxReadsBackItsDrawingAndOtherUnitsTakeNone,
    NamesTheWindowDoesNotHaveReadAsEmptyAndIgnoreWrites, ShowAndHide,
    ButtonsOfEveryKindRaiseClickButNotWhenDisabled, RebindingReplacesTheHandler,
    HandlerMayRebindItselfWhileItRuns, MenuItemsRaiseMenuCommandUnderTheirCaption,
    CheckableItemShowsTheMarkTheProgramSetsAndChoosingItLeavesIt,
    DestroyRaisesDestroyingOnceWhileTheUnitsStillShow, LettingGoOfALiveWindowRaisesNothing,
    CloseWithoutAHandlerDestroysAndWithOneAsksIt, ClickHandlerMayDestroyTheWindow,
    EnterClicksTheDefaultButtonAndEscAsksToClose);

}  // namespace km::contract
