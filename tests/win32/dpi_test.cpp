#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/controls/BrowserPane.h"
#include "platform/win32/services/Win32Desktop.h"
#include "platform/win32/toolkit/Win32Dpi.h"
#include "platform/win32/window/Win32Window.h"
#include "platform/win32/window/Win32WindowSystem.h"
#include "tests/win32/MessagePump.h"

// These tests run in every Wine prefix, and tools/run-win32-tests.sh runs them once more in a
// prefix set to 144 DPI, telling them so through KM_EXPECTED_DPI.

namespace km::platform {

// Defined with the window builder's tests.
void PrintTo(const Rect& rect, std::ostream* out);

}  // namespace km::platform

namespace km::win32 {
namespace {

using win32test::windowSystem;

using platform::Rect;
using platform::UnitKind;
using platform::UnitSpec;
using platform::WindowSpec;

// What the system says about the DPI, asked every way it can be asked.
struct DpiReport {
    UINT window = 0;     // GetDpiForWindow of a window of ours
    UINT system = 0;     // GetDpiForSystem
    int screen = 0;      // GetDeviceCaps(LOGPIXELSX) of the screen
    int awareness = -1;  // of the thread: 0 unaware, 1 system, 2 per monitor
};

DpiReport askTheSystem(HWND window) {
    DpiReport report;
    report.window = GetDpiForWindow(window);
    report.system = GetDpiForSystem();
    HDC screen = GetDC(nullptr);
    report.screen = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    report.awareness =
        static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()));
    return report;
}

std::string describe(const DpiReport& report) {
    return "GetDpiForWindow " + std::to_string(report.window) + ", GetDpiForSystem " +
           std::to_string(report.system) + ", LOGPIXELSX " + std::to_string(report.screen) +
           ", awareness " + std::to_string(report.awareness);
}

using platform::unit;

// Every designed value is a multiple of 4, so that it scales without rounding at 120, 144, 168
// and 192 DPI.
WindowSpec smallWindowSpec() {
    WindowSpec spec;
    spec.caption = "DPI";
    spec.frame = platform::Frame::FixedDialog;
    spec.outerSize = {320, 240};
    UnitSpec title = unit("标题", UnitKind::Label, {8, 8, 200, 16}, "标题");
    title.font = platform::FontSpec{"宋体", 12, true};
    UnitSpec status = unit("状态条", UnitKind::StatusBar, {0, 0, 0, 20});
    status.statusParts = {{60, "状态"}, {100, "等待"}, {40, ""}};
    spec.units = {
        title,
        unit("确定", UnitKind::Button, {208, 160, 88, 24}, "确定"),
        unit("分组", UnitKind::GroupBox, {8, 32, 196, 120}, "分组"),
        unit("延迟", UnitKind::EditBox, {12, 24, 56, 20}, "10", "分组"),
        unit("越界", UnitKind::Label, {-8, -12, 40, 16}, "", "分组"),
        status,
    };
    return spec;
}

// The place of a unit in its parent's client area, in physical pixels.
Rect physicalPlace(HWND unitWindow) {
    RECT place{};
    GetWindowRect(unitWindow, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(unitWindow), reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

class DpiLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windowSystem();
        window = Win32Window::create(smallWindowSpec(), nullptr);
        ASSERT_NE(window, nullptr);
        report = askTheSystem(hwnd());
        dpi = dpiForWindow(hwnd());
        if (dpi == kDesignDpi) {
            GTEST_SKIP() << "the process runs at 96 DPI (" << describe(report)
                         << "): nothing is scaled here; the 144-DPI run checks the scaling";
        }
    }

    HWND hwnd() const { return reinterpret_cast<HWND>(window->handle().value); }
    HWND unitWindow(std::string_view name) const {
        return reinterpret_cast<HWND>(window->unitHandle(name).value);
    }
    int scaled(int design) const { return design * static_cast<int>(dpi) / 96; }
    Rect scaled(const Rect& design) const {
        return {scaled(design.left), scaled(design.top), scaled(design.width),
                scaled(design.height)};
    }

    std::unique_ptr<Win32Window> window;
    DpiReport report;
    UINT dpi = kDesignDpi;
};

TEST(DpiEnvironment, ProcessRunsAtTheDpiItsPrefixIsSetTo) {
    const char* expected = std::getenv("KM_EXPECTED_DPI");
    windowSystem();
    auto window = Win32Window::create(smallWindowSpec(), nullptr);
    ASSERT_NE(window, nullptr);
    const DpiReport report = askTheSystem(reinterpret_cast<HWND>(window->handle().value));
    std::printf("DPI seen by the test process: %s\n", describe(report).c_str());
    // The manifest asks for per-monitor awareness; an unaware process would be scaled by the
    // system instead of laying itself out.
    EXPECT_EQ(report.awareness, static_cast<int>(DPI_AWARENESS_PER_MONITOR_AWARE));
    if (expected == nullptr) {
        GTEST_SKIP() << "KM_EXPECTED_DPI is not set: nothing to compare " << describe(report)
                     << " with";
    }
    const UINT wanted = static_cast<UINT>(std::atoi(expected));
    EXPECT_EQ(report.window, wanted) << describe(report);
    EXPECT_EQ(report.screen, static_cast<int>(wanted)) << describe(report);
}

TEST_F(DpiLayoutTest, OuterSizeIsTheDesignedOneInPhysicalPixels) {
    RECT outer{};
    GetWindowRect(hwnd(), &outer);
    EXPECT_EQ(outer.right - outer.left, scaled(320));
    EXPECT_EQ(outer.bottom - outer.top, scaled(240));
    const Rect read = window->bounds("");
    EXPECT_EQ(read.width, 320);
    EXPECT_EQ(read.height, 240);
}

TEST_F(DpiLayoutTest, UnitsSitAtTheirDesignedPlacesScaledAndReadBackAsDesigned) {
    struct Case {
        const char* unit;
        Rect design;
    };
    const Case cases[] = {
        {"标题", {8, 8, 200, 16}},  {"确定", {208, 160, 88, 24}}, {"分组", {8, 32, 196, 120}},
        {"延迟", {12, 24, 56, 20}}, {"越界", {-8, -12, 40, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(physicalPlace(unitWindow(c.unit)), scaled(c.design)) << c.unit;
        RECT client{};
        GetClientRect(unitWindow(c.unit), &client);
        // Borders (the edit box's) take from the inside, never add to the outside.
        EXPECT_LE(client.right, scaled(c.design.width)) << c.unit;
        EXPECT_LE(client.bottom, scaled(c.design.height)) << c.unit;
        EXPECT_EQ(window->bounds(c.unit), c.design) << c.unit;
    }
}

TEST_F(DpiLayoutTest, FontsAndStatusPartsScaleToo) {
    struct Case {
        const char* unit;
        int designHeight;  // 9 point SongTi is 12 pixels at 96 DPI
    };
    for (const Case& c : {Case{"标题", 12}, Case{"确定", 12}, Case{"延迟", 12}}) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(unitWindow(c.unit), WM_GETFONT, 0, 0)),
                   sizeof(font), &font);
        EXPECT_EQ(font.lfHeight, -scaled(c.designHeight)) << c.unit;
    }
    int edges[4] = {};
    ASSERT_EQ(SendMessageW(unitWindow("状态条"), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)),
              3);
    EXPECT_EQ(std::vector<int>(edges, edges + 3),
              (std::vector<int>{scaled(60), scaled(160), scaled(200)}));
    // Docked along the bottom of the client area, as wide as it.
    RECT client{};
    GetClientRect(hwnd(), &client);
    const Rect bar = physicalPlace(unitWindow("状态条"));
    EXPECT_EQ(bar.top + bar.height, client.bottom);
    EXPECT_EQ(bar.width, client.right);
}

// --- The screen, and what the browser panes show, at the process's DPI ---

RECT primaryMonitorArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(primaryMonitor(), &info);
    return info.rcMonitor;
}

TEST(DpiScreen, WindowsPlacedByTheScreenSizeMeetTheMonitorsEdgesAndCentre) {
    windowSystem();
    auto window = Win32Window::create(smallWindowSpec(), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = reinterpret_cast<HWND>(window->handle().value);
    const platform::Size screen = Win32Desktop().screenSize();
    const RECT monitor = primaryMonitorArea();
    std::printf("primary monitor %ld x %ld pixels at %u DPI (system %u): screen %d x %d\n",
                monitor.right - monitor.left, monitor.bottom - monitor.top,
                dpiForMonitor(primaryMonitor()), GetDpiForSystem(), screen.width, screen.height);
    const Rect outer = window->bounds("");

    // The key enhancement window's place: the bottom right corner.
    window->setBounds(
        "", {screen.width - outer.width, screen.height - outer.height, outer.width, outer.height});
    RECT placed{};
    GetWindowRect(frame, &placed);
    EXPECT_NEAR(placed.right, monitor.right, 1);
    EXPECT_NEAR(placed.bottom, monitor.bottom, 1);

    // The main window's: centred across.
    window->setBounds("", {screen.width / 2 - outer.width / 2, 0, outer.width, outer.height});
    GetWindowRect(frame, &placed);
    EXPECT_NEAR(placed.left + placed.right, monitor.left + monitor.right, 3);
}

// The key enhancement window's corner is the work area's: placed there, the window ends where the
// system's work area ends, at every scaling.
TEST(DpiScreen, WindowsPlacedByTheWorkAreaEndAtTheSystemsWorkArea) {
    windowSystem();
    auto window = Win32Window::create(smallWindowSpec(), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = reinterpret_cast<HWND>(window->handle().value);
    const Rect area = Win32Desktop().workArea();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(primaryMonitor(), &info));
    const Rect outer = window->bounds("");
    window->setBounds("", {area.left + area.width - outer.width,
                           area.top + area.height - outer.height, outer.width, outer.height});
    RECT placed{};
    GetWindowRect(frame, &placed);
    EXPECT_NEAR(placed.right, info.rcWork.right, 1);
    EXPECT_NEAR(placed.bottom, info.rcWork.bottom, 1);
}

TEST(DpiBrowserPanes, ZoomFollowsTheScaling) {
    struct Case {
        UINT dpi;
        int zoom;
    };
    for (const Case& c :
         {Case{96, 100}, Case{120, 125}, Case{144, 150}, Case{168, 175}, Case{192, 200}}) {
        EXPECT_EQ(browserZoomForDpi(c.dpi), c.zoom) << c.dpi;
    }
}

// The advert pane's crop: a page area of x 21 to 757, y 24 to 112 shows through its group.
WindowSpec croppedPaneSpec() {
    WindowSpec spec;
    spec.caption = "DPI panes";
    spec.frame = platform::Frame::FixedDialog;
    spec.outerSize = {800, 200};
    spec.units = {
        unit("广告", UnitKind::CaptionlessGroup, {8, 8, 736, 88}),
        unit("广告页面", UnitKind::BrowserPane, {-21, -24, 793, 112}, "about:blank", "广告"),
    };
    return spec;
}

TEST(DpiBrowserPanes, SamePartOfThePageShowsAtEveryScaling) {
    windowSystem();
    auto window = Win32Window::create(croppedPaneSpec(), nullptr);
    ASSERT_NE(window, nullptr);
    HWND pane = reinterpret_cast<HWND>(window->unitHandle("广告页面").value);
    HWND group = reinterpret_cast<HWND>(window->unitHandle("广告").value);
    ASSERT_NE(pane, nullptr);
    const UINT dpi = dpiForWindow(pane);
    const int zoom = browserZoomOfPane(pane);
    EXPECT_EQ(zoom, browserZoomForDpi(dpi));
    if (const char* expected = std::getenv("KM_EXPECTED_DPI")) {
        EXPECT_EQ(zoom, std::atoi(expected) * 100 / 96);
    }
    // Page pixels at the group's edges: the pane's offset and the group's size, in device
    // pixels, taken back through the page's zoom.
    const Rect place = physicalPlace(pane);
    RECT shown{};
    GetClientRect(group, &shown);
    const double pagePerDevice = 100.0 / zoom;
    EXPECT_NEAR(-place.left * pagePerDevice, 21, 1);
    EXPECT_NEAR(-place.top * pagePerDevice, 24, 1);
    EXPECT_NEAR((shown.right - place.left) * pagePerDevice, 757, 1);
    EXPECT_NEAR((shown.bottom - place.top) * pagePerDevice, 112, 1);
}

// --- The window's icons ---

// The width of the window's icon of that kind, as it was drawn.
int iconWidth(HWND window, WPARAM kind) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
    BITMAP picture{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(picture), &picture);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return picture.bmWidth;
}

// 16 and 32 pixels at 96 DPI, and as many more as the monitor's scaling asks, when the window
// opens and when it moves to a monitor of another scaling.
TEST(DpiIcons, WindowIconsHaveTheSizesOfTheWindowsMonitor) {
    windowSystem();
    WindowSpec spec = smallWindowSpec();
    spec.icon = "app";
    auto window = Win32Window::create(spec, nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = reinterpret_cast<HWND>(window->handle().value);
    const int dpi = static_cast<int>(dpiForWindow(frame));
    EXPECT_EQ(iconWidth(frame, ICON_SMALL), 16 * dpi / 96);
    EXPECT_EQ(iconWidth(frame, ICON_BIG), 32 * dpi / 96);

    const int otherDpi = dpi == 192 ? 144 : 192;
    RECT suggested{};
    GetWindowRect(frame, &suggested);
    SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(otherDpi, otherDpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(iconWidth(frame, ICON_SMALL), 16 * otherDpi / 96);
    EXPECT_EQ(iconWidth(frame, ICON_BIG), 32 * otherDpi / 96);
}

}  // namespace
}  // namespace km::win32
