#include <gtest/gtest.h>

#include <stdexcept>

#include "classic/ClassicAddresses.h"
#include "classic/ClassicMainWindowTable.h"

namespace km::classic {
namespace {

using platform::Rect;
using platform::UnitKind;

TEST(ClassicMainWindowSpec, IsAFixedFramedWindowWithTheEditionCaptionAndProgramIcon) {
    const auto& spec = classicMainWindowSpec();
    EXPECT_EQ(spec.caption, "Vantorel V2.00Beat2版");
    EXPECT_EQ(spec.frame, platform::Frame::FixedMain);
    EXPECT_EQ(spec.outerSize, (platform::Size{1010, 716}));
    EXPECT_EQ(spec.icon, "app");
    EXPECT_TRUE(spec.taskbarButton);
}

struct MenuRow {
    const char* menu;
    std::vector<std::pair<const char*, const char*>> items;  // caption, shortcut
};

TEST(ClassicMainWindowSpec, MenuBarHasFiveEntriesWithTheirItemsAndShortcutsAndNoSeparators) {
    const std::vector<MenuRow> expected = {
        {"&C 控制", {{"启动", "F10"}, {"停止", "F12"}, {"退出(Alt+F4)", ""}}},
        {"&S 设置", {{"键位设置", "F8"}}},
        {"刷新页面(F5)", {{"刷新", "F5"}}},
        {"&O 其他设置",
         {{"透明度增加", "Ctrl+U"},
          {"透明度减少", "Ctrl+D"},
          {"输入文字时暂停改键", ""},
          {"只在本窗口改键", ""},
          {"按键时间线", "F9"}}},
        {"&H 帮助", {{"帮助", "F1"}, {"关于Morvane", "F2"}}},
    };
    const auto& menus = classicMainWindowSpec().menus;
    ASSERT_EQ(menus.size(), expected.size());
    for (std::size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(expected[m].menu);
        EXPECT_EQ(menus[m].caption, expected[m].menu);
        EXPECT_FALSE(menus[m].hiddenFromBar);
        ASSERT_EQ(menus[m].items.size(), expected[m].items.size());
        for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
            EXPECT_EQ(menus[m].items[i].caption, expected[m].items[i].first);
            EXPECT_EQ(menus[m].items[i].shortcut, expected[m].items[i].second);
        }
    }
}

struct UnitRow {
    const char* name;
    UnitKind kind;
    const char* parent;
    Rect rect;
    std::string caption;
    bool enabled;
};

TEST(ClassicMainWindowSpec, UnitsAreListedInStackingOrderWithTheirPlaceAndContent) {
    const std::vector<UnitRow> expected = {
        {"标签3", UnitKind::Label, "图片框2", {0, 72, 24, 48}, "点我进OlvendraZenkaro", true},
        {"标签2", UnitKind::Label, "图片框1", {80, 32, 24, 48}, "点我进MorvaneZenkaro", true},
        {"图片框1", UnitKind::PictureBox, "", {0, 552, 152, 112}, "picture1", true},
        {"停止改键", UnitKind::Button, "", {560, 550, 88, 20}, "停止改键(F12)", false},
        {"启动改键", UnitKind::Button, "", {232, 548, 96, 20}, "启动改键(F10)", true},
        {"超文本浏览框1", UnitKind::BrowserPane, "", {0, -10, 1024, 560}, kOfficialGameSite, true},
        {"标签8", UnitKind::Label, "", {0, 548, 384, 28}, "即时消息", true},
        {"标签4", UnitKind::Label, "", {560, 549, 296, 32}, "", true},
        {"滑块条1", UnitKind::Slider, "", {}, "", true},
        {"图片框2", UnitKind::PictureBox, "", {856, 528, 152, 136}, "picture2", true},
        {"超文本浏览框3", UnitKind::BrowserPane, "", {376, 540, 208, 35}, kTickerPage, true},
        {"标签1", UnitKind::Label, "", {8, 32, 16, 16}, "", true},
        {"超文本浏览框2", UnitKind::BrowserPane, "", {0, 555, 1024, 117}, kAdvertPage, true},
    };
    const auto& units = classicMainWindowSpec().units;
    ASSERT_EQ(units.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(units[i].name, expected[i].name);
        EXPECT_EQ(units[i].kind, expected[i].kind);
        EXPECT_EQ(units[i].parent, expected[i].parent);
        EXPECT_EQ(units[i].rect, expected[i].rect);
        EXPECT_EQ(units[i].caption, expected[i].caption);
        EXPECT_EQ(units[i].enabled, expected[i].enabled);
        EXPECT_EQ(units[i].visible, units[i].kind != UnitKind::Slider);
    }
}

const platform::UnitSpec& unitNamed(std::string_view name) {
    for (const auto& unit : classicMainWindowSpec().units) {
        if (unit.name == name) return unit;
    }
    throw std::logic_error("no such unit");
}

TEST(ClassicMainWindowSpec, HiddenSliderHoldsOpacityFrom128To255StartingAt225) {
    const auto& slider = unitNamed("滑块条1");
    EXPECT_EQ(slider.rangeMin, 128);
    EXPECT_EQ(slider.rangeMax, 255);
    EXPECT_EQ(slider.position, 225);
}

TEST(ClassicMainWindowSpec, PictureLabelsWrapInTheirNarrowBoxAndHaveAColour) {
    for (const char* name : {"标签2", "标签3"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(unitNamed(name).wrap);
        EXPECT_TRUE(unitNamed(name).textColor.has_value());
    }
}

TEST(ClassicAddresses, TickerAndAdvertAreFilesOnTheMakersHost) {
    const std::string host(kMakerSite);
    EXPECT_EQ(std::string(kTickerPage), host + "gundong.html");
    EXPECT_EQ(std::string(kAdvertPage), host + "ad49.html");
    EXPECT_NE(std::string(kMakerGamePage), std::string(kOfficialGameSite));
}

}  // namespace
}  // namespace km::classic
