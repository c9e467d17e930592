#include "shell/MainWindowTable.h"

#include "chrome/RemapMode.h"
#include "chrome/WindowChrome.h"
#include "engine/OnlyInGameWindow.h"
#include "shell/WebAddresses.h"
#include "timeline/KeyTimelineWindow.h"

namespace km::shell {

namespace {

using platform::MenuSpec;
using platform::Rect;
using platform::UnitKind;
using platform::UnitSpec;

constexpr char kSeparator[] = "-";

using platform::unit;

UnitSpec minimiseButton() {
    UnitSpec spec = unit(kMinimiseButton, UnitKind::FlatButton, {935, 0, 15, 15}, "-");
    spec.font = platform::FontSpec{"宋体", 12, true};
    return spec;
}

UnitSpec stopButton() {
    UnitSpec spec =
        unit(chrome::kStopButton, UnitKind::Button, {5, 31, 96, 20}, "停止改键(F12)", kButtonBar);
    spec.enabled = false;
    return spec;
}

UnitSpec statusBar() {
    // Docked along the bottom edge of the client area by the platform; the rectangle says where.
    UnitSpec spec = unit(chrome::kStatusBar, UnitKind::StatusBar, {0, 648, 950, 20});
    // Every text of the remap part fits its 90 pixels: the longest, "后台，改键暂停", is seven
    // 12-pixel characters.
    spec.statusParts = {
        {60, "当前状态"}, {90, chrome::kRemapWaitingText}, {90, "增强功能状态"}, {25, ""}};
    return spec;
}

UnitSpec opacitySlider() {
    UnitSpec spec = unit(chrome::kOpacitySlider, UnitKind::Slider, {});
    spec.visible = false;
    spec.rangeMin = 128;
    spec.rangeMax = 255;
    spec.position = 255;
    return spec;
}

std::vector<MenuSpec> menus() {
    MenuSpec mainMenu{kMainMenu,
                      {{kMenuStart, "F10"},
                       {kMenuStop, "F12"},
                       {engine::kPauseWhileTypingMenuItem, "", true},
                       {engine::kOnlyInGameWindowMenuItem, "", true},
                       {timeline::kTimelineMenuItem, timeline::kTimelineShortcut},
                       {kSeparator, ""},
                       {kMenuKeySettings, "F8"},
                       {kMenuKeyEnhancement, "F7"},
                       {kSeparator, ""},
                       {kMenuRefresh, "F5"},
                       {kSeparator, ""},
                       {kMenuOpacityUp, "Ctrl+U"},
                       {kMenuOpacityDown, "Ctrl+D"},
                       {kSeparator, ""},
                       {kMenuHelp, "F1"},
                       {kMenuAbout, "F2"},
                       {kSeparator, ""},
                       {kMenuMinimiseToTray, "Ctrl+F12"},
                       {kMenuExit, ""}},
                      false};
    MenuSpec trayMenu{kTrayMenu, {{kTrayMenuShow, ""}, {kTrayMenuExit, ""}}, true};
    return {mainMenu, trayMenu};
}

// From the top of the stacking order to the bottom, as the designer lists them. The browser
// panes are larger than their openings and sit at negative offsets, so that the pages' own
// margins and scroll bars fall outside.
std::vector<UnitSpec> units() {
    return {
        minimiseButton(),
        unit(kMenuTab, UnitKind::ImageButton, {932, 0, 18, 51}, "tab"),
        unit(kTickerGroup, UnitKind::CaptionlessGroup, {384, 648, 182, 16}),
        unit(kTickerPane, UnitKind::BrowserPane, {-7, -16, 208, 35}, kTickerPage, kTickerGroup),
        unit(kButtonBar, UnitKind::CaptionlessGroup, {842, 562, 108, 56}),
        unit(chrome::kStartButton, UnitKind::Button, {5, 9, 96, 20}, "启动改键(F10)", kButtonBar),
        stopButton(),
        statusBar(),
        opacitySlider(),
        unit(kGamePane, UnitKind::BrowserPane, {-20, -18, 1020, 580}, kGamePage),
        unit("标签1", UnitKind::Label, {0, 0, 16, 16}),
        unit(kAdvertGroup, UnitKind::CaptionlessGroup, {107, 562, 736, 88}),
        unit(kAdvertPane, UnitKind::BrowserPane, {-21, -24, 793, 112}, kAdvertPage, kAdvertGroup),
    };
}

platform::WindowSpec buildSpec() {
    platform::WindowSpec spec;
    spec.name = kMainWindowName;
    spec.caption = kMainCaption;
    spec.frame = platform::Frame::Borderless;
    spec.outerSize = {950, 688};
    spec.icon = "app";
    spec.menus = menus();
    spec.units = units();
    return spec;
}

}  // namespace

const platform::WindowSpec& mainWindowSpec() {
    static const platform::WindowSpec spec = buildSpec();
    return spec;
}

}  // namespace km::shell
