#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "engine/OnlyInGameWindow.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/services/Win32Tray.h"
#include "platform/win32/toolkit/Win32Dpi.h"
#include "platform/win32/toolkit/Win32Fonts.h"
#include "platform/win32/window/Win32Menus.h"
#include "platform/win32/window/Win32Units.h"
#include "platform/win32/window/Win32Window.h"
#include "platform/win32/window/Win32WindowSystem.h"
#include "tests/win32/KeyboardState.h"
#include "tests/win32/MessagePump.h"

namespace km::platform {

// Rectangles print as their four numbers in failure messages.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.width << ", " << rect.height
         << "}";
}

}  // namespace km::platform

namespace km::win32 {
namespace {

using win32test::KeyboardState;
using win32test::pumpWaiting;
using win32test::windowSystem;

using platform::Event;
using platform::Frame;
using platform::Rect;
using platform::UnitKind;
using platform::UnitSpec;
using platform::WindowSpec;

// Runs the messages that are waiting, and goes on until `done` or a generous deadline.
void pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message{};
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) dispatchMessage(message);
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

using platform::unit;

// A window with every kind of unit, modelled on the main window of the program.
WindowSpec everyKindSpec() {
    WindowSpec spec;
    spec.name = "测试窗口";
    spec.caption = "Vantorel V2.1版";
    spec.frame = Frame::Borderless;
    spec.outerSize = {950, 688};
    spec.icon = "app";
    spec.menus = {
        {"主菜单",
         {{"启动", "F10"},
          {"停止", "F12"},
          {"-", ""},
          {"键位设置", "F8"},
          {"-", ""},
          {"透明度增加", "Ctrl+U"},
          {"帮助", "F1"},
          {"-", ""},
          {"最小化到托盘", "Ctrl+F12"},
          {"退出(Alt+F4)", ""}},
         false},
        {"托盘菜单", {{"显示主窗口", ""}, {"退出", ""}}, true},
    };
    UnitSpec minimise = unit("最小化", UnitKind::FlatButton, {935, 0, 15, 15}, "-");
    minimise.font = platform::FontSpec{"宋体", 12, true};
    UnitSpec slider = unit("滑块条1", UnitKind::Slider, {0, 0, 100, 20});
    slider.visible = false;
    slider.rangeMin = 128;
    slider.rangeMax = 255;
    slider.position = 255;
    UnitSpec status = unit("状态条1", UnitKind::StatusBar, {0, 0, 0, 20});
    status.statusParts = {{60, "当前状态"}, {90, "等待改键中..."}, {90, "增强功能状态"}, {25, ""}};
    UnitSpec stop = unit("停止改键", UnitKind::Button, {5, 31, 96, 20}, "停止改键(F12)", "按钮栏");
    stop.enabled = false;
    UnitSpec warning = unit("标签54", UnitKind::Label, {13, 180, 500, 39}, "注意：不要按的太快了");
    warning.textColor = platform::Rgb{128, 0, 0};
    warning.wrap = true;
    UnitSpec equals = unit("标签3", UnitKind::Label, {53, 44, 8, 8}, "=");
    equals.font = platform::FontSpec{"宋体", 8, false};
    equals.drawnSign = true;
    UnitSpec arrow = unit("标签10", UnitKind::Label, {99, 43, 8, 8}, "→");
    arrow.font = equals.font;
    arrow.drawnSign = true;
    spec.units = {
        minimise,
        unit("小导航条", UnitKind::ImageButton, {932, 0, 18, 51}, "tab"),
        unit("滚动消息", UnitKind::CaptionlessGroup, {384, 648, 182, 16}),
        unit("消息页面", UnitKind::BrowserPane, {-7, -16, 208, 35}, "about:blank", "滚动消息"),
        unit("按钮栏", UnitKind::CaptionlessGroup, {842, 562, 108, 56}),
        unit("启动改键", UnitKind::Button, {5, 9, 96, 20}, "启动改键(F10)", "按钮栏"),
        stop,
        status,
        slider,
        unit("分组框2", UnitKind::GroupBox, {16, 8, 120, 152}, "基本键位"),
        unit("key1", UnitKind::HotkeyBox, {75, 29, 37, 16}, "", "分组框2"),
        unit("标签2", UnitKind::Label, {8, 29, 40, 16}, "攻击", "分组框2"),
        unit("按钮1", UnitKind::Button, {8, 100, 80, 24}, "保存键设置", "分组框2"),
        unit("游戏主窗口", UnitKind::BrowserPane, {-20, -18, 1020, 580}, "about:blank"),
        unit("标签1", UnitKind::Label, {0, 0, 16, 16}),
        warning,
        equals,
        arrow,
        unit("延迟", UnitKind::EditBox, {68, 156, 57, 16}, "10"),
        unit("图片框1", UnitKind::PictureBox, {0, 552, 152, 112}, "picture1"),
        unit("简单超文本框1", UnitKind::HypertextBox, {8, 5, 360, 403}, "<b>帮助</b>"),
    };
    return spec;
}

WindowSpec helpSpec() {
    WindowSpec spec;
    spec.caption = "帮助信息（请认真查看！）";
    spec.frame = Frame::FixedTool;
    spec.outerSize = {380, 461};
    spec.units = {unit("按钮1", UnitKind::Button, {136, 408, 88, 20}, "确定")};
    return spec;
}

class WindowBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windowSystem();
        window = Win32Window::create(everyKindSpec(), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(hwnd(), nullptr);
    }
    void TearDown() override {
        window.reset();
        pumpWaiting();
    }

    HWND hwnd() const { return reinterpret_cast<HWND>(window->handle().value); }
    HWND unitWindow(std::string_view name) const {
        return reinterpret_cast<HWND>(window->unitHandle(name).value);
    }
    // Records every event of the given kind, with unit name and argument.
    struct Record {
        std::string unit;
        std::int32_t argument;
        friend bool operator==(const Record&, const Record&) = default;
    };
    void record(std::string_view unitName, Event event) {
        std::string name(unitName);
        window->on(unitName, event, [this, name](std::int32_t argument) {
            records.push_back({name, argument});
        });
    }

    std::unique_ptr<Win32Window> window;
    std::vector<Record> records;
};

// --- Geometry ---

TEST_F(WindowBuilderTest, UnitsSitWhereTheTableSaysRelativeToTheirParent) {
    struct Case {
        const char* unit;
        Rect rect;
    };
    const Case cases[] = {
        {"最小化", {935, 0, 15, 15}},    {"消息页面", {-7, -16, 208, 35}},
        {"启动改键", {5, 9, 96, 20}},    {"游戏主窗口", {-20, -18, 1020, 580}},
        {"key1", {75, 29, 37, 16}},      {"延迟", {68, 156, 57, 16}},
        {"图片框1", {0, 552, 152, 112}}, {"简单超文本框1", {8, 5, 360, 403}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window->bounds(c.unit), c.rect) << c.unit;
    }
}

TEST_F(WindowBuilderTest, ChildAtANegativeOffsetLiesOutsideItsClippingGroup) {
    RECT group{};
    RECT pane{};
    GetWindowRect(unitWindow("滚动消息"), &group);
    GetWindowRect(unitWindow("消息页面"), &pane);
    EXPECT_EQ(pane.left, group.left - 7);
    EXPECT_EQ(pane.top, group.top - 16);
    EXPECT_EQ(GetParent(unitWindow("消息页面")), unitWindow("滚动消息"));
    EXPECT_NE(GetWindowLongPtrW(unitWindow("滚动消息"), GWL_STYLE) & WS_CLIPCHILDREN, 0);
}

TEST_F(WindowBuilderTest, NewWindowCentredOverAnOwnerLowOnTheScreenStaysInsideTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT work = monitor.rcWork;
    // The owner reaches below the screen, so that a window centred over it would too.
    window->setBounds("", {100, work.bottom - 200, 950, 688});
    auto help = windowSystem().create(helpSpec(), window.get());
    ASSERT_NE(help, nullptr);
    RECT outer{};
    GetWindowRect(reinterpret_cast<HWND>(help->handle().value), &outer);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.bottom, work.bottom);
    EXPECT_GE(outer.left, work.left);
    EXPECT_LE(outer.right, work.right);
    EXPECT_EQ(outer.bottom - outer.top, 461) << "moved, not cut: it fits";
    EXPECT_EQ(outer.right - outer.left, 380);
}

TEST_F(WindowBuilderTest, BorderlessWindowKeepsItsMenuBarAboveTheClientArea) {
    ASSERT_NE(GetMenu(hwnd()), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(hwnd(), GWL_STYLE) & WS_CAPTION, 0);
    RECT outer{};
    GetWindowRect(hwnd(), &outer);
    POINT clientOrigin{0, 0};
    ClientToScreen(hwnd(), &clientOrigin);
    EXPECT_GT(clientOrigin.y, outer.top);  // the bar takes the top rows
    EXPECT_EQ(clientOrigin.x, outer.left);
}

TEST_F(WindowBuilderTest, SiblingsStackInTheOrderOfTheTable) {
    std::vector<std::string> expected;
    for (const UnitSpec& spec : everyKindSpec().units) {
        if (spec.parent.empty()) expected.push_back(spec.name);
    }
    std::vector<std::string> stacked;
    for (HWND child = GetWindow(hwnd(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        for (const std::string& name : expected) {
            if (unitWindow(name) == child) stacked.push_back(name);
        }
    }
    EXPECT_EQ(stacked, expected);
}

// Places at a new DPI are part of the window contract (window_contract_test.cpp).
TEST_F(WindowBuilderTest, FontsScaleWithTheWindowsDpi) {
    RECT suggested{};
    GetWindowRect(hwnd(), &suggested);
    SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(unitWindow("延迟"), WM_GETFONT, 0, 0)),
               sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -24);
}

// --- Content and state ---

// The texts of the parts are part of the window contract (window_contract_test.cpp).
TEST_F(WindowBuilderTest, StatusBarHasThePartsOfTheTableAndDocksAtTheBottom) {
    HWND bar = unitWindow("状态条1");
    int edges[8] = {};
    ASSERT_EQ(SendMessageW(bar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 4);
    EXPECT_EQ(std::vector<int>(edges, edges + 4), (std::vector<int>{60, 150, 240, 265}));
    Rect docked = window->bounds("状态条1");
    RECT client{};
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(docked.top + docked.height, client.bottom);
    EXPECT_EQ(docked.width, client.right);
}

// Each text that remap mode writes into the remap part fits the part, measured in the status
// bar's own font, inside the borders the control keeps around each part's text.
TEST_F(WindowBuilderTest, EveryRemapTextFitsTheStatusBarsRemapPart) {
    HWND bar = unitWindow("状态条1");
    RECT part{};
    ASSERT_TRUE(
        SendMessageW(bar, SB_GETRECT, chrome::kRemapStatusPart, reinterpret_cast<LPARAM>(&part)));
    int borders[3] = {};
    SendMessageW(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    HDC dc = GetDC(bar);
    const HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)));
    for (const char* text :
         {chrome::kRemapWaitingText, chrome::kRemapOnText, chrome::kRemapOffText,
          chrome::kRemapKeysTakenText, engine::kTypingPausedText, engine::kInBackgroundText}) {
        const std::wstring wide = win32::toWide(text);
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        EXPECT_LE(size.cx + 2 * borders[0], part.right - part.left) << text;
    }
    SelectObject(dc, before);
    ReleaseDC(bar, dc);
}

// Positions and their reports are part of the window contract (window_contract_test.cpp).
TEST_F(WindowBuilderTest, HiddenSliderIsMadeHiddenAtItsPosition) {
    EXPECT_EQ(GetWindowLongPtrW(unitWindow("滑块条1"), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(window->sliderPosition("滑块条1"), 255);
}

TEST_F(WindowBuilderTest, LabelsDrawInTheirTextColour) {
    struct Case {
        const char* label;
        COLORREF color;
    };
    const Case cases[] = {{"标签54", RGB(128, 0, 0)},
                          {"标签1", GetSysColor(COLOR_WINDOWTEXT)},
                          {"标签2", GetSysColor(COLOR_WINDOWTEXT)}};
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SetTextColor(dc, RGB(1, 2, 3));
        HWND label = unitWindow(c.label);
        // Labels inside groups reach the window through their group.
        LRESULT brush = SendMessageW(GetParent(label), WM_CTLCOLORSTATIC,
                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
        EXPECT_NE(brush, 0) << c.label;
        EXPECT_EQ(GetTextColor(dc), c.color) << c.label;
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT) << c.label;
    }
    DeleteDC(dc);
}

TEST_F(WindowBuilderTest, GroupBoxPaintsItsInsideInTheButtonFace) {
    // The window clips its children out of its own painting, so a group box that left its
    // inside alone would show whatever the screen held there before.
    HWND group = unitWindow("分组框2");
    RECT client{};
    GetClientRect(group, &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all{0, 0, client.right, client.bottom};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    EXPECT_NE(SendMessageW(group, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(GetPixel(dc, client.right / 2, client.bottom / 2), GetSysColor(COLOR_BTNFACE));

    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(WindowBuilderTest, UnitsUseNinePointSongTiUnlessTheTableGivesAFont) {
    auto fontOf = [this](const char* name) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(unitWindow(name), WM_GETFONT, 0, 0)),
                   sizeof(font), &font);
        return font;
    };
    LOGFONTW plain = fontOf("启动改键");
    EXPECT_EQ(plain.lfHeight, -12);
    EXPECT_EQ(plain.lfWeight, FW_NORMAL);
    EXPECT_EQ(std::wstring(plain.lfFaceName), resolveFontFace(L"宋体"));
    LOGFONTW bold = fontOf("最小化");
    EXPECT_EQ(bold.lfHeight, -12);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
}

TEST(FontFaces, ResolvedFaceIsInstalledOrTheMessageFont) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    const std::wstring messageFont = metrics.lfMessageFont.lfFaceName;
    for (const wchar_t* face : {L"宋体", L"SimSun", L"Tahoma", L"没有这种字体"}) {
        std::wstring resolved = resolveFontFace(face);
        EXPECT_TRUE(isFontInstalled(resolved) || resolved == messageFont) << toUtf8(resolved);
    }
    EXPECT_EQ(resolveFontFace(L"没有这种字体"), resolveFontFace(L"另一种没有的字体"));
    if (isFontInstalled(L"Tahoma")) {
        EXPECT_EQ(resolveFontFace(L"Tahoma"), L"Tahoma");
    }
    if (isFontInstalled(L"SimSun")) {
        EXPECT_EQ(resolveFontFace(L"宋体"), L"SimSun");
    }
    // Where SimSun is missing, the stand-in must still hold Chinese whenever the system has
    // any such font.
    LOGFONTW chinese{};
    chinese.lfCharSet = GB2312_CHARSET;
    wcscpy(chinese.lfFaceName, resolveFontFace(L"宋体").c_str());
    bool holdsChinese = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(
        screen, &chinese,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&holdsChinese), 0);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(holdsChinese) << toUtf8(resolveFontFace(L"宋体"));
}

TEST_F(WindowBuilderTest, WindowCarriesTheProgramIconFromTheResources) {
    auto stockIcon = reinterpret_cast<LRESULT>(LoadIconW(nullptr, IDI_APPLICATION));
    for (WPARAM size : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
        LRESULT icon = SendMessageW(hwnd(), WM_GETICON, size, 0);
        EXPECT_NE(icon, 0);
        EXPECT_NE(icon, stockIcon);
    }
}

// What an owner-drawn unit paints, asked of its window as the system asks on WM_PAINT.
class DrawnUnit {
  public:
    DrawnUnit(HWND unit, UINT controlType) {
        RECT client{};
        GetClientRect(unit, &client);
        width_ = client.right;
        height_ = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
        DRAWITEMSTRUCT item{};
        item.CtlType = controlType;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(unit));
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = unit;
        item.hDC = dc_;
        item.rcItem = client;
        drawn_ = SendMessageW(GetParent(unit), WM_DRAWITEM, item.CtlID,
                              reinterpret_cast<LPARAM>(&item)) != 0;
    }
    ~DrawnUnit() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    bool drawn() const { return drawn_; }
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y); }
    // Pixels of the rectangle [left, right) x [top, bottom) that are not the face colour.
    int inkIn(int left, int top, int right, int bottom) const {
        int ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) ink += pixel(x, y) != GetSysColor(COLOR_BTNFACE);
        }
        return ink;
    }

  private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool drawn_ = false;
};

TEST_F(WindowBuilderTest, PictureBoxShowsItsPictureWithItsProportionsInTheTopLeftCorner) {
    EXPECT_EQ(window->bounds("图片框1"), (Rect{0, 552, 152, 112}));
    // The 120 x 120 picture in a box 112 high: 112 x 112, not stretched to 152 wide.
    const DrawnUnit box(unitWindow("图片框1"), ODT_STATIC);
    ASSERT_TRUE(box.drawn());
    ASSERT_EQ(box.width(), 152);
    EXPECT_EQ(box.inkIn(112, 0, 152, 112), 0) << "right of the picture";
    EXPECT_GT(box.inkIn(0, 0, 112, 112), 112 * 112 * 9 / 10) << "the picture";
    EXPECT_GT(box.inkIn(108, 0, 112, 112), 0) << "the picture's right edge";
}

// An 8-pixel glyph of "=" or "→" comes out as faint grey marks; the signs are strokes instead.
TEST_F(WindowBuilderTest, SignLabelsDrawBlackStrokesThatFillTheirEightPixels) {
    struct Case {
        const char* label;
        int blackPixels;
        int blackRows;
    };
    for (const Case& c : {Case{"标签3", 12, 2}, Case{"标签10", 14, 7}}) {
        const DrawnUnit sign(unitWindow(c.label), ODT_STATIC);
        ASSERT_TRUE(sign.drawn()) << c.label;
        ASSERT_EQ(sign.width(), 8) << c.label;
        int black = 0;
        int rows = 0;
        int columns = 0;
        for (int y = 0; y < 8; ++y) {
            int inRow = 0;
            for (int x = 0; x < 8; ++x) {
                const COLORREF pixel = sign.pixel(x, y);
                EXPECT_TRUE(pixel == RGB(0, 0, 0) || pixel == GetSysColor(COLOR_BTNFACE))
                    << c.label << " at " << x << "," << y;
                inRow += pixel == RGB(0, 0, 0);
            }
            black += inRow;
            rows += inRow > 0;
        }
        for (int x = 0; x < 8; ++x) columns += sign.inkIn(x, 0, x + 1, 8) > 0;
        EXPECT_EQ(black, c.blackPixels) << c.label;
        EXPECT_EQ(rows, c.blackRows) << c.label;
        EXPECT_GE(columns, 6) << c.label << " spans its label";
    }
}

TEST_F(WindowBuilderTest, StatusBarIsDockedAlongTheBottomAtTheHeightOfItsTable) {
    RECT client{};
    GetClientRect(hwnd(), &client);
    RECT bar{};
    GetWindowRect(unitWindow("状态条1"), &bar);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.bottom - bar.top, 20);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, client.right);
    // Still docked when the window changes size.
    window->setBounds("", {0, 0, 800, 600});
    GetClientRect(hwnd(), &client);
    GetWindowRect(unitWindow("状态条1"), &bar);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.bottom - bar.top, 20);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.right, client.right);
}

// --- Menus ---

std::wstring menuText(HMENU menu, UINT position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

TEST_F(WindowBuilderTest, MenuBarHoldsTheShownMenusWithShortcutsAfterATab) {
    HMENU bar = GetMenu(hwnd());
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(menuText(bar, 0), L"主菜单");
    HMENU main = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(main), 10);
    const std::vector<std::wstring> expected = {
        L"启动\tF10",          L"停止\tF12", L"", L"键位设置\tF8",           L"",
        L"透明度增加\tCtrl+U", L"帮助\tF1",  L"", L"最小化到托盘\tCtrl+F12", L"退出(Alt+F4)"};
    for (UINT position = 0; position < expected.size(); ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(main, position, TRUE, &info);
        EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, expected[position].empty()) << position;
        EXPECT_EQ(menuText(main, position), expected[position]) << position;
    }
    HMENU tray = window->menus().popup("托盘菜单");
    ASSERT_NE(tray, nullptr);
    EXPECT_NE(tray, main);
    EXPECT_EQ(GetMenuItemCount(tray), 2);
    EXPECT_EQ(menuText(tray, 1), L"退出");
}

TEST_F(WindowBuilderTest, ShortcutKeysRaiseTheirItemsAlsoFromAFocusedChild) {
    for (const char* item : {"启动", "停止", "透明度增加", "帮助", "最小化到托盘", "键位设置"}) {
        record(item, Event::MenuCommand);
    }
    struct Case {
        UINT message;
        WPARAM key;
        std::initializer_list<int> held;
        const char* expected;  // nullptr: no item
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_F1, {}, "帮助"},     {WM_SYSKEYDOWN, VK_F10, {}, "启动"},
        {WM_KEYDOWN, VK_F12, {}, "停止"},    {WM_KEYDOWN, 'U', {VK_CONTROL}, "透明度增加"},
        {WM_KEYDOWN, 'U', {}, nullptr},      {WM_KEYDOWN, VK_F12, {VK_CONTROL}, "最小化到托盘"},
        {WM_KEYDOWN, VK_F8, {}, "键位设置"}, {WM_KEYDOWN, VK_F2, {}, nullptr},
    };
    for (HWND target : {unitWindow("游戏主窗口"), unitWindow("延迟")}) {
        for (const Case& c : cases) {
            records.clear();
            KeyboardState state(c.held);
            MSG message{target, c.message, c.key, 1, 0, {}};
            dispatchMessage(message);
            pumpWaiting();
            if (c.expected == nullptr) {
                EXPECT_TRUE(records.empty()) << c.key;
            } else {
                EXPECT_EQ(records, (std::vector<Record>{{c.expected, 0}})) << c.key;
            }
        }
    }
}

// The system says so only when activation passes to or from another program's window.
TEST_F(WindowBuilderTest, ActivationPassingToAndFromAnotherProgramIsReportedOnTheWindow) {
    record("", Event::ProgramActivation);
    SendMessageW(hwnd(), WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(records, (std::vector<Record>{{"", 0}, {"", 1}}));
}

TEST_F(WindowBuilderTest, F10ReachingTheWindowRunsItsItemInsteadOfTheMenuBar) {
    record("启动", Event::MenuCommand);
    EXPECT_EQ(SendMessageW(hwnd(), WM_SYSKEYDOWN, VK_F10, 1), 0);
    EXPECT_EQ(records, (std::vector<Record>{{"启动", 0}}));
}

TEST(Shortcuts, TextsBecomeAcceleratorsOfTheirKeys) {
    struct Case {
        const char* text;
        std::optional<ShortcutKey> key;
    };
    const Case cases[] = {
        {"F10", ShortcutKey{FVIRTKEY, VK_F10}},
        {"Ctrl+d", ShortcutKey{FVIRTKEY | FCONTROL, 'D'}},
        {"Ctrl+F12", ShortcutKey{FVIRTKEY | FCONTROL, VK_F12}},
        {"Shift+Alt+Del", ShortcutKey{FVIRTKEY | FSHIFT | FALT, VK_DELETE}},
        {"Ctrl+", std::nullopt},
        {"退出", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcutAccelerator(c.text), c.key) << c.text;
    }
}

// --- Events of the units ---

TEST_F(WindowBuilderTest, PressingOnAPictureRaisesMouseDown) {
    record("图片框1", Event::MouseDown);
    SendMessageW(unitWindow("图片框1"), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(records, (std::vector<Record>{{"图片框1", 0}}));
}

TEST_F(WindowBuilderTest, TrayMessagesBecomeTheirEventKinds) {
    record("", Event::TrayNotification);
    for (LPARAM mouse :
         {WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_RBUTTONUP, WM_LBUTTONUP, WM_RBUTTONDOWN}) {
        SendMessageW(hwnd(), kTrayMessage, 1, mouse);
    }
    EXPECT_EQ(records, (std::vector<Record>{{"", platform::kTrayDoubleClick},
                                            {"", platform::kTrayRightClick}}));
}

// The icon as the shell holds it: NIM_MODIFY succeeds only for an icon the shell has.
bool shellHasTrayIcon(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = 1;
    data.uFlags = NIF_TIP;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST_F(WindowBuilderTest, TaskbarCreatedPutsBackTheIconTheShellLost) {
    window->setTrayIcon("tip");
    ASSERT_TRUE(shellHasTrayIcon(hwnd()));
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = hwnd();
    data.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));  // as a restarting Explorer loses it
    ASSERT_FALSE(shellHasTrayIcon(hwnd()));
    SendMessageW(hwnd(), taskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(shellHasTrayIcon(hwnd()));
}

TEST(TrayKinds, MouseMessagesMapToKinds) {
    EXPECT_EQ(trayEventKind(WM_LBUTTONDBLCLK), platform::kTrayDoubleClick);
    EXPECT_EQ(trayEventKind(WM_RBUTTONUP), platform::kTrayRightClick);
    EXPECT_EQ(trayEventKind(WM_LBUTTONDOWN), std::nullopt);
    EXPECT_EQ(trayEventKind(WM_RBUTTONDBLCLK), std::nullopt);
}

// --- Real input: the system's own hit testing and key routing ---

void sendKey(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void clickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

POINT centreOf(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

class ShownWindowTest : public WindowBuilderTest {
  protected:
    void SetUp() override {
        WindowBuilderTest::SetUp();
        window->setBounds("", {0, 0, 950, 688});
        window->show();
        SetForegroundWindow(hwnd());
        pumpUntil([this] { return GetForegroundWindow() == hwnd(); });
    }
};

TEST_F(ShownWindowTest, ClickOnAButtonInsideAGroupBoxRaisesClick) {
    record("按钮1", Event::Click);
    clickAt(centreOf(unitWindow("按钮1")));
    pumpUntil([this] { return !records.empty(); });
    EXPECT_EQ(records, (std::vector<Record>{{"按钮1", 0}}));
}

TEST_F(ShownWindowTest, UnitsBeneathTheGamePaneGetNoClicks) {
    record("标签54", Event::MouseDown);
    record("按钮1", Event::Click);
    POINT hidden = centreOf(unitWindow("标签54"));
    HWND hit = WindowFromPoint(hidden);
    EXPECT_TRUE(hit == unitWindow("游戏主窗口") || IsChild(unitWindow("游戏主窗口"), hit));
    clickAt(hidden);
    // A click that is reported comes after the first one has been handled.
    clickAt(centreOf(unitWindow("按钮1")));
    pumpUntil([this] { return !records.empty(); });
    EXPECT_EQ(records, (std::vector<Record>{{"按钮1", 0}}));
}

TEST_F(ShownWindowTest, PressingF10InAnEditBoxRunsItsMenuItem) {
    record("启动", Event::MenuCommand);
    SetFocus(unitWindow("延迟"));
    sendKey(VK_F10);
    pumpUntil([this] { return !records.empty(); });
    EXPECT_EQ(records, (std::vector<Record>{{"启动", 0}}));
    // The menu bar did not take the keyboard.
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    EXPECT_EQ(info.flags & GUI_INMENUMODE, 0u);
}

TEST_F(ShownWindowTest, FocusReturnsToTheUnitThatHadItWhenTheWindowIsActivatedAgain) {
    SetFocus(unitWindow("延迟"));
    auto other = windowSystem().create(helpSpec(), nullptr);
    ASSERT_NE(other, nullptr);
    other->show();
    SetForegroundWindow(reinterpret_cast<HWND>(other->handle().value));
    pumpUntil(
        [&] { return GetForegroundWindow() == reinterpret_cast<HWND>(other->handle().value); });
    SetFocus(reinterpret_cast<HWND>(other->unitHandle("按钮1").value));
    SetForegroundWindow(hwnd());
    pumpUntil([this] { return GetForegroundWindow() == hwnd(); });
    EXPECT_EQ(GetFocus(), unitWindow("延迟"));
}

// A window shown and brought to the front, as the user would find it.
std::unique_ptr<platform::Window> frontWindow(const WindowSpec& spec) {
    auto shown = windowSystem().create(spec, nullptr);
    if (shown == nullptr) return nullptr;
    shown->show();
    const auto frame = reinterpret_cast<HWND>(shown->handle().value);
    SetForegroundWindow(frame);
    pumpUntil([frame] { return GetForegroundWindow() == frame; });
    return shown;
}

TEST(DialogKeys, EnterPressesTheDefaultButtonAndEscAsksToClose) {
    WindowSpec spec = helpSpec();
    spec.closeOnEscape = true;
    spec.units[0].defaultButton = true;
    std::vector<std::string> seen;
    for (const WORD key : {WORD{VK_RETURN}, WORD{VK_ESCAPE}}) {
        auto help = frontWindow(spec);
        ASSERT_NE(help, nullptr);
        const auto button = reinterpret_cast<HWND>(help->unitHandle("按钮1").value);
        EXPECT_NE(GetWindowLongPtrW(button, GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
        help->on("按钮1", Event::Click, [&](std::int32_t) { seen.push_back("ok"); });
        help->on("", Event::CloseRequested, [&](std::int32_t) { seen.push_back("close"); });
        const std::size_t before = seen.size();
        sendKey(key);
        pumpUntil([&] { return seen.size() > before; });
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ok", "close"}));
}

// The unit the table names has the focus when the window first shows, and a hotkey box there
// keeps Enter and Esc as keys it takes; it shows no text cursor.
TEST(InitialFocus, IsTheTablesUnitAndAHotkeyBoxThereKeepsEnterAndEsc) {
    WindowSpec spec = helpSpec();
    spec.closeOnEscape = true;
    spec.units[0].defaultButton = true;
    spec.units.push_back(unit("key6", UnitKind::HotkeyBox, {20, 20, 40, 16}));
    spec.units.push_back(unit("key1", UnitKind::HotkeyBox, {20, 60, 40, 16}));
    spec.initialFocus = "key1";
    auto window = frontWindow(spec);
    ASSERT_NE(window, nullptr);
    const auto first = reinterpret_cast<HWND>(window->unitHandle("key1").value);
    pumpUntil([first] { return GetFocus() == first; });
    EXPECT_EQ(GetFocus(), first);
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    EXPECT_EQ(info.hwndCaret, nullptr);
    bool acted = false;
    window->on("按钮1", Event::Click, [&](std::int32_t) { acted = true; });
    window->on("", Event::CloseRequested, [&](std::int32_t) { acted = true; });
    for (const WORD key : {WORD{VK_RETURN}, WORD{VK_ESCAPE}}) {
        sendKey(key);
        pumpUntil([&] { return window->hotkeyValue("key1") == key; });
        EXPECT_EQ(window->hotkeyValue("key1"), key);
    }
    EXPECT_FALSE(acted);
}

// Picks the first item of whatever menu is open when the timer fires.
void CALLBACK chooseFirstMenuItem(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    sendKey(VK_DOWN);
    sendKey(VK_RETURN);
}

TEST_F(ShownWindowTest, PoppedUpMenuReportsTheChosenItem) {
    record("显示主窗口", Event::MenuCommand);
    record("退出", Event::MenuCommand);
    SetCursorPos(200, 200);
    SetTimer(nullptr, 0, 200, chooseFirstMenuItem);
    window->popUpMenu("托盘菜单");
    pumpUntil([this] { return !records.empty(); });
    EXPECT_EQ(records, (std::vector<Record>{{"显示主窗口", 0}}));
}

// --- Lifetime ---

TEST_F(WindowBuilderTest, EndOfSessionTellsTheProgramFirstThenDestroysTheWindow) {
    std::vector<std::string> events;
    window->on("", Event::SessionEnding, [&](std::int32_t) { events.push_back("session ending"); });
    window->on("", Event::Destroying, [&](std::int32_t) { events.push_back("destroying"); });
    EXPECT_EQ(SendMessageW(hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_FALSE(window->isDestroyed());
    SendMessageW(hwnd(), WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(events.empty());  // another program refused: the session goes on
    SendMessageW(hwnd(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(window->isDestroyed());
    EXPECT_EQ(events, (std::vector<std::string>{"session ending", "destroying"}));
}

TEST_F(WindowBuilderTest, ModalWindowDisablesItsOwnerUntilItIsDestroyed) {
    auto help = windowSystem().create(helpSpec(), window.get());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(GetWindow(reinterpret_cast<HWND>(help->handle().value), GW_OWNER), hwnd());
    std::optional<bool> ownerEnabledWhileModal;
    help->on("按钮1", Event::Click, [&](std::int32_t) {
        ownerEnabledWhileModal = IsWindowEnabled(hwnd()) != FALSE;
        help->destroy();
    });
    PostMessageW(reinterpret_cast<HWND>(help->unitHandle("按钮1").value), BM_CLICK, 0, 0);
    help->showModal();
    EXPECT_TRUE(help->isDestroyed());
    EXPECT_EQ(ownerEnabledWhileModal, false);
    EXPECT_TRUE(IsWindowEnabled(hwnd()));
}

TEST_F(WindowBuilderTest, QuitDuringAModalWindowEndsItAndReachesTheOuterLoop) {
    auto help = windowSystem().create(helpSpec(), window.get());
    ASSERT_NE(help, nullptr);
    windowSystem().quit();
    help->showModal();
    EXPECT_TRUE(IsWindowEnabled(hwnd()));
    MSG message{};
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(WindowBuilderTest, MinimiseAndRestore) {
    window->show();
    window->setShowState(platform::ShowState::Minimized);
    pumpWaiting();
    EXPECT_TRUE(IsIconic(hwnd()));
    window->setShowState(platform::ShowState::Normal);
    pumpWaiting();
    EXPECT_FALSE(IsIconic(hwnd()));
}

TEST(WindowSystemLoop, RunEndsWhenQuitIsCalledFromAHandler) {
    auto window = windowSystem().create(helpSpec(), nullptr);
    ASSERT_NE(window, nullptr);
    int clicks = 0;
    window->on("按钮1", Event::Click, [&](std::int32_t) {
        ++clicks;
        windowSystem().quit();
    });
    PostMessageW(reinterpret_cast<HWND>(window->unitHandle("按钮1").value), BM_CLICK, 0, 0);
    windowSystem().run();
    EXPECT_EQ(clicks, 1);
}

TEST(WindowFrames, FramesHaveTheirStylesAndOuterSizes) {
    windowSystem();
    struct Case {
        Frame frame;
        LONG_PTR present;
        LONG_PTR absent;
        LONG_PTR exPresent;
    };
    const Case cases[] = {
        {Frame::Borderless, WS_POPUP, WS_CAPTION | WS_THICKFRAME, 0},
        {Frame::FixedDialog, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | WS_MINIMIZEBOX, 0},
        {Frame::FixedTool, WS_CAPTION, WS_THICKFRAME, WS_EX_TOOLWINDOW},
        {Frame::FixedMain, WS_CAPTION | WS_MINIMIZEBOX, WS_THICKFRAME | WS_MAXIMIZEBOX, 0},
    };
    for (const Case& c : cases) {
        WindowSpec spec;
        spec.frame = c.frame;
        spec.outerSize = {532, 227};
        auto window = Win32Window::create(spec, nullptr);
        ASSERT_NE(window, nullptr);
        HWND hwnd = reinterpret_cast<HWND>(window->handle().value);
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        EXPECT_EQ(style & c.present, c.present) << static_cast<int>(c.frame);
        EXPECT_EQ(style & c.absent, 0) << static_cast<int>(c.frame);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & c.exPresent, c.exPresent);
        Rect outer = window->bounds("");
        EXPECT_EQ(outer.width, 532);
        EXPECT_EQ(outer.height, 227);
    }
}

}  // namespace
}  // namespace km::win32
