#include "shell/MainWindowLayout.h"

#include <string_view>

#include "platform/Conversions.h"
#include "shell/MainWindowTable.h"

namespace km::shell {

namespace {

using platform::Rect;
using platform::Window;

// The one-line menu bar lies above the screen: the client area starts at the top edge.
constexpr int kWindowTop = -20;
// The lower panes start where the visible part of the game page ends.
constexpr int kGamePaneOverhang = 18;
constexpr int kTickerFromBottom = 40;

// Where the main window's table puts a unit.
Rect tableRect(std::string_view name) {
    for (const platform::UnitSpec& unit : mainWindowSpec().units) {
        if (unit.name == name) return unit.rect;
    }
    return {};
}

double half(int value) {
    return static_cast<double>(value) / 2.0;
}

void moveTo(Window& window, const char* unit, int left, int top) {
    Rect rect = window.bounds(unit);
    rect.left = left;
    rect.top = top;
    window.setBounds(unit, rect);
}

void placeWindow(Window& window, platform::Size screen) {
    Rect outer = window.bounds("");
    outer.width = mainWindowSpec().outerSize.width;
    outer.height = mainWindowSpec().outerSize.height;
    outer.top = kWindowTop;
    window.setBounds("", outer);
    outer = window.bounds("");
    outer.left = truncateToInt(half(screen.width) - half(outer.width));
    window.setBounds("", outer);
}

// Under the game pane: the button bar flush right, the advert centred.
void placeLowerRow(Window& window) {
    const int width = window.bounds("").width;
    const int top = window.bounds(kGamePane).height - kGamePaneOverhang;
    moveTo(window, kButtonBar, width - window.bounds(kButtonBar).width, top);
    moveTo(window, kAdvertGroup,
           truncateToInt(half(width) - half(window.bounds(kAdvertGroup).width)), top);
}

void placeTicker(Window& window) {
    const Rect outer = window.bounds("");
    moveTo(window, kTickerGroup,
           truncateToInt(half(outer.width) - half(window.bounds(kTickerGroup).width)),
           outer.height - kTickerFromBottom);
}

// The minimise button goes last, so that it lies over the upper end of the tab.
void placeCornerControls(Window& window) {
    const int width = window.bounds("").width;
    moveTo(window, kMenuTab, width - window.bounds(kMenuTab).width, 0);
    moveTo(window, kMinimiseButton, width - window.bounds(kMinimiseButton).width, 0);
}

}  // namespace

void layOutMainWindow(Window& window, platform::Size screen) {
    placeWindow(window, screen);
    window.setBounds(kGamePane, tableRect(kGamePane));
    placeLowerRow(window);
    placeTicker(window);
    placeCornerControls(window);
}

}  // namespace km::shell
