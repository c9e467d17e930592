#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "chrome/WindowChrome.h"
#include "shell/MainWindowTable.h"
#include "shell/WebAddresses.h"

namespace km::shell::test {
namespace {

using platform::Rect;
using platform::UnitKind;
using platform::UnitSpec;
using ::testing::ElementsAre;
using ::testing::StartsWith;

const UnitSpec* findUnit(const std::string& name) {
    for (const auto& unit : mainWindowSpec().units) {
        if (unit.name == name) return &unit;
    }
    return nullptr;
}

TEST(MainWindowSpec, IsTheBorderlessWindowWithItsCaptionIconAndSize) {
    const auto& spec = mainWindowSpec();
    EXPECT_EQ(spec.name, kMainWindowName);
    EXPECT_EQ(spec.caption, "Vantorel V2.1版");
    EXPECT_EQ(spec.frame, platform::Frame::Borderless);
    EXPECT_EQ(spec.outerSize, (platform::Size{950, 688}));
    EXPECT_EQ(spec.icon, "app");
}

std::vector<std::string> itemsOf(const platform::MenuSpec& menu) {
    std::vector<std::string> items;
    for (const auto& item : menu.items) items.push_back(item.caption + "|" + item.shortcut);
    return items;
}

TEST(MainWindowSpec, MainMenuHasEveryItemWithItsShortcutAndTheSeparators) {
    const auto& menus = mainWindowSpec().menus;
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].caption, "主菜单");
    EXPECT_FALSE(menus[0].hiddenFromBar);
    EXPECT_THAT(
        itemsOf(menus[0]),
        ElementsAre("启动|F10", "停止|F12", "输入文字时暂停改键|", "只在本窗口改键|",
                    "按键时间线|F9", "-|", "键位设置|F8", "按键增强功能|F7", "-|", "刷新|F5", "-|",
                    "透明度增加|Ctrl+U", "透明度减少|Ctrl+D", "-|", "帮助|F1", "关于Morvane|F2",
                    "-|", "最小化到托盘|Ctrl+F12", "退出(Alt+F4)|"));
}

TEST(MainWindowSpec, TrayMenuIsHiddenFromTheBarAndHasNoShortcuts) {
    const auto& tray = mainWindowSpec().menus.at(1);
    EXPECT_EQ(tray.caption, "托盘菜单");
    EXPECT_TRUE(tray.hiddenFromBar);
    EXPECT_THAT(itemsOf(tray), ElementsAre("显示主窗口|", "退出|"));
}

struct UnitRow {
    const char* name;
    UnitKind kind;
    const char* parent;
    Rect rect;
    const char* caption;
};

// The designer's list, top of the stacking order first.
const std::vector<UnitRow> kUnits = {
    {"最小化", UnitKind::FlatButton, "", {935, 0, 15, 15}, "-"},
    {"小导航条", UnitKind::ImageButton, "", {932, 0, 18, 51}, "tab"},
    {"滚动消息", UnitKind::CaptionlessGroup, "", {384, 648, 182, 16}, ""},
    {"消息页面", UnitKind::BrowserPane, "滚动消息", {-7, -16, 208, 35}, kTickerPage},
    {"按钮栏", UnitKind::CaptionlessGroup, "", {842, 562, 108, 56}, ""},
    {"启动改键", UnitKind::Button, "按钮栏", {5, 9, 96, 20}, "启动改键(F10)"},
    {"停止改键", UnitKind::Button, "按钮栏", {5, 31, 96, 20}, "停止改键(F12)"},
    {"状态条1", UnitKind::StatusBar, "", {0, 648, 950, 20}, ""},
    {"滑块条1", UnitKind::Slider, "", {}, ""},
    {"游戏主窗口", UnitKind::BrowserPane, "", {-20, -18, 1020, 580}, kGamePage},
    {"标签1", UnitKind::Label, "", {0, 0, 16, 16}, ""},
    {"谷歌广告", UnitKind::CaptionlessGroup, "", {107, 562, 736, 88}, ""},
    {"广告页面", UnitKind::BrowserPane, "谷歌广告", {-21, -24, 793, 112}, kAdvertPage},
};

TEST(MainWindowSpec, UnitsStandInStackingOrderWithKindParentRectAndCaption) {
    const auto& units = mainWindowSpec().units;
    ASSERT_EQ(units.size(), kUnits.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(kUnits[i].name);
        EXPECT_EQ(units[i].name, kUnits[i].name);
        EXPECT_EQ(units[i].kind, kUnits[i].kind);
        EXPECT_EQ(units[i].parent, kUnits[i].parent);
        EXPECT_EQ(units[i].rect, kUnits[i].rect);
        EXPECT_EQ(units[i].caption, kUnits[i].caption);
    }
}

TEST(MainWindowSpec, NamesThatTheHandlersAndTheEngineAddressAreThere) {
    for (const char* name :
         {kMinimiseButton, kMenuTab, kTickerGroup, kTickerPane, kButtonBar, kGamePane, kAdvertGroup,
          kAdvertPane, chrome::kStartButton, chrome::kStopButton, "标签1", chrome::kStatusBar,
          chrome::kOpacitySlider}) {
        EXPECT_NE(findUnit(name), nullptr) << name;
    }
}

TEST(MainWindowSpec, MinimiseButtonShowsABold12PixelSongDash) {
    const UnitSpec* minimise = findUnit(kMinimiseButton);
    ASSERT_NE(minimise, nullptr);
    ASSERT_TRUE(minimise->font.has_value());
    EXPECT_EQ(minimise->font->face, "宋体");
    EXPECT_EQ(minimise->font->pixelHeight, 12);
    EXPECT_TRUE(minimise->font->bold);
}

TEST(MainWindowSpec, StartButtonEnabledStopButtonDisabled) {
    EXPECT_TRUE(findUnit(chrome::kStartButton)->enabled);
    EXPECT_FALSE(findUnit(chrome::kStopButton)->enabled);
}

TEST(MainWindowSpec, StatusBarHasFourPartsWithWidthsAndInitialTexts) {
    const UnitSpec* bar = findUnit(chrome::kStatusBar);
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> parts;
    for (const auto& part : bar->statusParts)
        parts.push_back(std::to_string(part.width) + "|" + part.text);
    EXPECT_THAT(parts, ElementsAre("60|当前状态", "90|等待改键中...", "90|增强功能状态", "25|"));
}

TEST(MainWindowSpec, OpacitySliderIsHiddenFrom128To255AtOpaque) {
    const UnitSpec* slider = findUnit(chrome::kOpacitySlider);
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->visible);
    EXPECT_EQ(slider->rangeMin, 128);
    EXPECT_EQ(slider->rangeMax, 255);
    EXPECT_EQ(slider->position, 255);
}

TEST(WebAddresses, TheThreeStartPagesShareOneFolderOfOneHost) {
    for (const std::string page : {kGamePage, kTickerPage, kAdvertPage}) {
        EXPECT_THAT(page, StartsWith(kPagesFolder));
        EXPECT_EQ(page.find('/', std::string(kPagesFolder).size()), std::string::npos) << page;
    }
    EXPECT_EQ(std::string(kTickerPage), std::string(kPagesFolder) + "gd.html");
    EXPECT_EQ(std::string(kAdvertPage), std::string(kPagesFolder) + "ad.html");
    EXPECT_NE(std::string(kGamePage), kTickerPage);
    EXPECT_NE(std::string(kGamePage), kAdvertPage);
}

}  // namespace
}  // namespace km::shell::test
