#include "classic/ClassicMainWindowTable.h"

#include "chrome/RemapMode.h"
#include "chrome/WindowChrome.h"
#include "classic/ClassicAddresses.h"
#include "engine/OnlyInGameWindow.h"
#include "timeline/KeyTimelineWindow.h"

namespace km::classic {

namespace {

using platform::Rgb;
using platform::UnitKind;
using platform::UnitSpec;

// Bright yellow stays readable on the dark character artwork behind the two picture labels.
constexpr Rgb kPictureLabelColour{255, 255, 0};

using platform::unit;

UnitSpec pictureLabel(const char* name, const char* picture, platform::Rect rect,
                      const char* text) {
    UnitSpec spec = unit(name, UnitKind::Label, rect, text);
    spec.parent = picture;
    spec.wrap = true;
    spec.textColor = kPictureLabelColour;
    return spec;
}

UnitSpec disabled(UnitSpec spec) {
    spec.enabled = false;
    return spec;
}

UnitSpec opacitySlider() {
    UnitSpec spec = unit(chrome::kOpacitySlider, UnitKind::Slider, {});
    spec.visible = false;
    spec.rangeMin = 128;
    spec.rangeMax = 255;
    spec.position = 225;
    return spec;
}

std::vector<platform::MenuSpec> menuBar() {
    return {
        {"&C 控制", {{kMenuStart, "F10"}, {kMenuStop, "F12"}, {kMenuExit, ""}}},
        {"&S 设置", {{kMenuKeySettings, "F8"}}},
        {"刷新页面(F5)", {{kMenuRefresh, "F5"}}},
        {"&O 其他设置",
         {{kMenuOpacityUp, "Ctrl+U"},
          {kMenuOpacityDown, "Ctrl+D"},
          {engine::kPauseWhileTypingMenuItem, "", true},
          {engine::kOnlyInGameWindowMenuItem, "", true},
          {timeline::kTimelineMenuItem, timeline::kTimelineShortcut}}},
        {"&H 帮助", {{kMenuHelp, "F1"}, {kMenuAbout, "F2"}}},
    };
}

// From the top of the stacking order to the bottom, as the designer lists them.
std::vector<UnitSpec> units() {
    return {
        pictureLabel("标签3", kOfficialPicture, {0, 72, 24, 48}, "点我进OlvendraZenkaro"),
        pictureLabel("标签2", kMakerPicture, {80, 32, 24, 48}, "点我进MorvaneZenkaro"),
        unit(kMakerPicture, UnitKind::PictureBox, {0, 552, 152, 112}, "picture1"),
        disabled(unit(chrome::kStopButton, UnitKind::Button, {560, 550, 88, 20}, "停止改键(F12)")),
        unit(chrome::kStartButton, UnitKind::Button, {232, 548, 96, 20}, "启动改键(F10)"),
        unit(kGamePane, UnitKind::BrowserPane, {0, -10, 1024, 560}, kOfficialGameSite),
        unit("标签8", UnitKind::Label, {0, 548, 384, 28}, "即时消息"),
        unit("标签4", UnitKind::Label, {560, 549, 296, 32}),
        opacitySlider(),
        unit(kOfficialPicture, UnitKind::PictureBox, {856, 528, 152, 136}, "picture2"),
        unit(kTickerPane, UnitKind::BrowserPane, {376, 540, 208, 35}, kTickerPage),
        unit("标签1", UnitKind::Label, {8, 32, 16, 16}),
        unit(kAdvertPane, UnitKind::BrowserPane, {0, 555, 1024, 117}, kAdvertPage),
    };
}

platform::WindowSpec buildSpec() {
    platform::WindowSpec spec;
    spec.name = kClassicMainWindowName;
    spec.caption = kClassicCaption;
    spec.frame = platform::Frame::FixedMain;
    spec.outerSize = {1010, 716};
    spec.icon = "app";
    spec.menus = menuBar();
    spec.units = units();
    return spec;
}

}  // namespace

const platform::WindowSpec& classicMainWindowSpec() {
    static const platform::WindowSpec spec = buildSpec();
    return spec;
}

}  // namespace km::classic
