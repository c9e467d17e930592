#include <windows.h>
// After windows.h, which it builds on.
#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <imm.h>
#include <mshtmhst.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/BrowserPane.h"
#include "platform/win32/controls/ExternalLinks.h"
#include "platform/win32/controls/HotkeyBox.h"
#include "platform/win32/controls/HypertextBox.h"
#include "platform/win32/services/Win32Desktop.h"
#include "platform/win32/toolkit/Win32WindowClass.h"
#include "tests/win32/MessagePump.h"

namespace km::win32 {
namespace {

using win32test::pumpWaiting;

constexpr int kBoxId = 7;

// A top-level window for the controls under test; it records what its children tell it.
class Host {
  public:
    Host() {
        static const ATOM registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"KeymapperControlsTestHost";
            return RegisterClassExW(&windowClass);
        }();
        (void)registered;
        window_ =
            CreateWindowExW(0, L"KeymapperControlsTestHost", L"host", WS_POPUP | WS_CLIPCHILDREN, 0,
                            0, 640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host() {
        if (IsWindow(window_)) DestroyWindow(window_);
    }

    HWND get() const { return window_; }
    HWND child(const wchar_t* className, const std::wstring& text, int width, int height,
               int id = kBoxId) const {
        return CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                               10, width, height, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
    }

    int changesFrom(int id) const {
        int count = 0;
        for (const auto& [from, code] : commands_) {
            if (from == id && code == EN_CHANGE) ++count;
        }
        return count;
    }
    bool closeRequested() const { return closeRequested_; }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (host != nullptr && message == WM_COMMAND) {
            host->commands_.emplace_back(LOWORD(wParam), HIWORD(wParam));
            return 0;
        }
        if (host != nullptr && message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            host->closeRequested_ = true;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    std::vector<std::pair<int, int>> commands_;
    bool closeRequested_ = false;
};

// --- Hotkey box ---

// The lParam of a key message as the system builds it: repeat 1, the scan code, the extended
// bit and, for system keys, the Alt context bit.
LPARAM keyParameter(UINT key, bool altHeld) {
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC_EX);
    LPARAM parameter = 1 | static_cast<LPARAM>((scan & 0xFFu) << 16);
    if ((scan & 0xFF00u) == 0xE000u) parameter |= 1L << 24;
    if (altHeld) parameter |= 1L << 29;
    return parameter;
}

struct Press {
    UINT key;
    bool system = false;  // arrives as WM_SYSKEYDOWN: F10, or any key with Alt held
    bool altHeld = false;
    // The physical key of the press when it differs from `key`: an input method that takes a
    // press hands on VK_PROCESSKEY with the scan code of the key pressed; 0 for none at all.
    std::optional<UINT> physical = std::nullopt;
};

void press(HWND box, const Press& p) {
    const LPARAM parameter = p.physical
                                 ? (*p.physical == 0 ? 1 : keyParameter(*p.physical, p.altHeld))
                                 : keyParameter(p.key, p.altHeld);
    SendMessageW(box, p.system ? WM_SYSKEYDOWN : WM_KEYDOWN, p.key, parameter);
}

HotkeyValue valueOf(HWND box) {
    return static_cast<HotkeyValue>(SendMessageW(box, kHotkeyBoxGetValue, 0, 0));
}

class HotkeyBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        registerHotkeyBoxClass();
        box_ = host_.child(kHotkeyBoxClass, L"", 40, 16);
        ASSERT_NE(box_, nullptr);
        SetFocus(box_);
    }

    Host host_;
    HWND box_ = nullptr;
};

struct CaptureCase {
    const char* name;
    std::vector<Press> presses;
    HotkeyValue value;
    const wchar_t* shown;
};

void PrintTo(const CaptureCase& c, std::ostream* out) {
    *out << c.name;
}

class HotkeyBoxCapture : public HotkeyBoxTest, public testing::WithParamInterface<CaptureCase> {};

TEST_P(HotkeyBoxCapture, TakesTheBareKeyAndTellsTheParent) {
    for (const Press& p : GetParam().presses) press(box_, p);
    EXPECT_EQ(valueOf(box_), GetParam().value);
    EXPECT_EQ(windowText(box_), GetParam().shown);
    EXPECT_EQ(host_.changesFrom(kBoxId), 1);
    EXPECT_EQ(GetFocus(), box_);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotkeyBoxCapture,
    testing::Values(
        CaptureCase{"letter", {{'A'}}, 'A', L"A"}, CaptureCase{"digit", {{'7'}}, '7', L"7"},
        CaptureCase{"f10_as_system_key", {{VK_F10, true}}, VK_F10, L"F10"},
        CaptureCase{"f24", {{VK_F24}}, VK_F24, L"F24"},
        CaptureCase{"left_arrow", {{VK_LEFT}}, VK_LEFT, L"Left"},
        CaptureCase{"numpad5", {{VK_NUMPAD5}}, VK_NUMPAD5, L"Num5"},
        CaptureCase{"numpad_multiply", {{VK_MULTIPLY}}, VK_MULTIPLY, L"Num*"},
        CaptureCase{"tab", {{VK_TAB}}, VK_TAB, L"Tab"},
        CaptureCase{"space", {{VK_SPACE}}, VK_SPACE, L"Space"},
        CaptureCase{"enter", {{VK_RETURN}}, VK_RETURN, L"Enter"},
        CaptureCase{"escape", {{VK_ESCAPE}}, VK_ESCAPE, L"Esc"},
        CaptureCase{"page_down", {{VK_NEXT}}, VK_NEXT, L"PgDn"},
        CaptureCase{"delete", {{VK_DELETE}}, VK_DELETE, L"Del"},
        CaptureCase{"shift_a", {{VK_SHIFT}, {'A'}}, 'A', L"A"},
        CaptureCase{"ctrl_d", {{VK_CONTROL}, {'D'}}, 'D', L"D"},
        CaptureCase{"alt_1", {{VK_MENU, true, true}, {'1', true, true}}, '1', L"1"},
        CaptureCase{"f4_alone", {{VK_F4}}, VK_F4, L"F4"},
        // Under an input method in its own mode (Chinese Pinyin), presses arrive as
        // VK_PROCESSKEY; the box still takes the key that was pressed.
        CaptureCase{"letter_through_input_method", {{VK_PROCESSKEY, false, false, 'A'}}, 'A', L"A"},
        CaptureCase{"digit_through_input_method", {{VK_PROCESSKEY, false, false, '7'}}, '7', L"7"},
        CaptureCase{"space_through_input_method",
                    {{VK_PROCESSKEY, false, false, VK_SPACE}},
                    VK_SPACE,
                    L"Space"},
        CaptureCase{"arrow_through_input_method",
                    {{VK_PROCESSKEY, false, false, VK_LEFT}},
                    VK_LEFT,
                    L"Left"},
        CaptureCase{"shift_then_letter_through_input_method",
                    {{VK_PROCESSKEY, false, false, VK_SHIFT}, {VK_PROCESSKEY, false, false, 'J'}},
                    'J',
                    L"J"}));

TEST_F(HotkeyBoxTest, InputMethodPressWithoutAKeyBehindItLeavesTheValue) {
    press(box_, {'Q'});
    press(box_, {VK_PROCESSKEY, false, false, 0u});
    press(box_, {VK_PACKET, false, false, 0u});
    EXPECT_EQ(valueOf(box_), 'Q');
    EXPECT_EQ(windowText(box_), L"Q");
    EXPECT_EQ(host_.changesFrom(kBoxId), 1);
}

// An edit box of the same thread shows that this system gives windows an input context, so
// that the box's lack of one is its own doing.
TEST_F(HotkeyBoxTest, BoxHasNoInputContextSoNoInputMethodComposesInIt) {
    HWND edit = host_.child(L"EDIT", L"", 40, 16, kBoxId + 1);
    ASSERT_NE(edit, nullptr);
    HIMC editContext = ImmGetContext(edit);
    ASSERT_NE(editContext, nullptr) << "this system gives no window an input context";
    ImmReleaseContext(edit, editContext);
    for (HWND focus : {edit, box_}) {
        SetFocus(focus);
        HIMC boxContext = ImmGetContext(box_);
        EXPECT_EQ(boxContext, nullptr);
        if (boxContext != nullptr) ImmReleaseContext(box_, boxContext);
    }
}

TEST_F(HotkeyBoxTest, ModifierKeysAloneLeaveTheValue) {
    press(box_, {'Q'});
    for (int modifier : {VK_SHIFT, VK_CONTROL, VK_LSHIFT, VK_RCONTROL, VK_LWIN}) {
        press(box_, {static_cast<UINT>(modifier)});
    }
    press(box_, {VK_MENU, true, true});
    EXPECT_EQ(valueOf(box_), 'Q');
    EXPECT_EQ(host_.changesFrom(kBoxId), 1);
}

TEST_F(HotkeyBoxTest, BackspaceEmptiesTheBox) {
    press(box_, {'J'});
    press(box_, {VK_BACK});
    EXPECT_EQ(valueOf(box_), 0);
    EXPECT_EQ(windowText(box_), L"");
    EXPECT_EQ(host_.changesFrom(kBoxId), 2);
}

TEST_F(HotkeyBoxTest, PressingTheHeldKeyAgainIsNoChange) {
    press(box_, {'J'});
    press(box_, {'J'});
    EXPECT_EQ(host_.changesFrom(kBoxId), 1);
}

TEST_F(HotkeyBoxTest, AltF4StillClosesTheWindow) {
    press(box_, {'K'});
    press(box_, {VK_F4, true, true});
    pumpWaiting();
    EXPECT_EQ(valueOf(box_), 'K');
    EXPECT_TRUE(host_.closeRequested());
}

TEST_F(HotkeyBoxTest, TabReachesTheBoxThroughDialogNavigation) {
    HWND other = host_.child(kHotkeyBoxClass, L"", 40, 16, kBoxId + 1);
    ASSERT_NE(other, nullptr);
    SetFocus(box_);
    MSG tab{box_, WM_KEYDOWN, VK_TAB, keyParameter(VK_TAB, false), 0, {}};
    IsDialogMessageW(host_.get(), &tab);
    EXPECT_EQ(GetFocus(), box_);
    EXPECT_EQ(valueOf(box_), VK_TAB);
    EXPECT_EQ(valueOf(other), 0);
}

TEST_F(HotkeyBoxTest, TypedKeysArriveThroughTheSystemQueue) {
    // Real input goes to the foreground window, so this one test shows its window.
    ShowWindow(host_.get(), SW_SHOWNORMAL);
    ASSERT_TRUE(SetForegroundWindow(host_.get()) || GetForegroundWindow() == host_.get());
    SetFocus(box_);
    ASSERT_EQ(GetFocus(), box_);
    std::vector<INPUT> inputs;
    for (WORD key : {WORD{VK_SHIFT}, WORD{'B'}}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (WORD key : {WORD{'B'}, WORD{VK_SHIFT}}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    for (int round = 0; round < 50 && valueOf(box_) == 0; ++round) {
        pumpWaiting();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    EXPECT_EQ(valueOf(box_), 'B');
    EXPECT_EQ(host_.changesFrom(kBoxId), 1);
}

TEST_F(HotkeyBoxTest, SetValueRoundTripsForEveryKeyClassWithoutNotifying) {
    std::vector<HotkeyValue> values = {
        0,          VK_SPACE,  VK_RETURN, VK_TAB,      VK_ESCAPE,   VK_BACK, VK_LEFT,
        VK_UP,      VK_RIGHT,  VK_DOWN,   VK_INSERT,   VK_DELETE,   VK_HOME, VK_END,
        VK_PRIOR,   VK_NEXT,   VK_OEM_1,  VK_OEM_PLUS, VK_MULTIPLY, VK_ADD,  VK_SUBTRACT,
        VK_DECIMAL, VK_DIVIDE, VK_SHIFT,  VK_MENU,     300,         -5};
    for (HotkeyValue v = 'A'; v <= 'Z'; ++v) values.push_back(v);
    for (HotkeyValue v = '0'; v <= '9'; ++v) values.push_back(v);
    for (HotkeyValue v = VK_NUMPAD0; v <= VK_NUMPAD9; ++v) values.push_back(v);
    for (HotkeyValue v = VK_F1; v <= VK_F24; ++v) values.push_back(v);
    for (HotkeyValue value : values) {
        SendMessageW(box_, kHotkeyBoxSetValue, static_cast<WPARAM>(value), 0);
        EXPECT_EQ(valueOf(box_), value);
        EXPECT_EQ(windowText(box_), hotkeyKeyName(value)) << value;
        EXPECT_EQ(hotkeyKeyName(value).empty(), value == 0) << value;
    }
    EXPECT_EQ(host_.changesFrom(kBoxId), 0);
}

TEST_F(HotkeyBoxTest, WantsEveryKeyFromDialogNavigation) {
    const auto code = SendMessageW(box_, WM_GETDLGCODE, VK_TAB, 0);
    EXPECT_NE(code & DLGC_WANTALLKEYS, 0);
    EXPECT_NE(code & DLGC_WANTTAB, 0);
}

TEST(HotkeyKeyName, NamesOutOfRangeValuesByNumber) {
    EXPECT_EQ(hotkeyKeyName(300), L"#300");
    EXPECT_EQ(hotkeyKeyName(-5), L"#-5");
    EXPECT_EQ(hotkeyKeyName(0), L"");
}

// --- External links ---

// Stands in for the shell: notes what it was given and where, and takes as long as the test
// lets it, as a shell starting a browser can.
class SlowShell {
  public:
    SlowShell() : release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        replaceLinkOpenerForTesting([this](const std::wstring& address, int show) {
            {
                const std::lock_guard lock(mutex_);
                opened_.push_back({address, show, GetCurrentThreadId()});
            }
            WaitForSingleObject(release_, 10000);
            finished_.fetch_add(1);
        });
    }
    SlowShell(const SlowShell&) = delete;
    SlowShell& operator=(const SlowShell&) = delete;
    ~SlowShell() {
        letGo();
        waitForExternalLinks();
        replaceLinkOpenerForTesting({});
        CloseHandle(release_);
    }

    struct Opened {
        std::wstring address;
        int show;
        DWORD thread;
    };
    void letGo() { SetEvent(release_); }
    int finished() const { return finished_.load(); }
    // Waits (`rounds` times 10 ms at most) until the shell has been given `count` addresses.
    std::vector<Opened> opened(std::size_t count, int rounds = 500) {
        for (int round = 0; round < rounds; ++round) {
            {
                const std::lock_guard lock(mutex_);
                if (opened_.size() >= count) return opened_;
            }
            Sleep(10);
        }
        const std::lock_guard lock(mutex_);
        return opened_;
    }

  private:
    HANDLE release_;
    std::mutex mutex_;
    std::vector<Opened> opened_;
    std::atomic<int> finished_{0};
};

// --- Hypertext box ---

std::wstring sampleHelpText() {
    std::string text =
        "    \r\n"
        "Morvane网<a href=\"http://www.example.com/\">http://www.example.com/</a>\r\n"
        "\r\n"
        "<b>使用说明：</b><font color=\"#ff0000\">可随时按F1调出本窗口</font>\r\n"
        "\r\n"
        "<font color=\"green\">原先的键位仍然有效，自定义键位应设置成不与原先键位冲突避免\r\n"
        "造成“卡机”现象</font>\r\n"
        "Vantorelv2.1版，如有建议或意见，请登陆Morvane网Zenkaro专区发\r\n";
    for (int line = 9; line <= 32; ++line)
        text += "第一次使用请设置热键，可点击右上角菜单，或按F8\r\n";
    text +=
        "&gt;&gt;&gt;&gt;点击进入<a href=\"mailto:help@example.com\">E_mail：help@example.com</a>";
    return toWide(text);
}

class HypertextBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        registerHypertextBoxClass();
        box_ = host_.child(kHypertextBoxClass, L"", 360, 403);
        ASSERT_NE(box_, nullptr);
    }

    SCROLLINFO scrollInfo() const {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        if (!GetScrollInfo(box_, SB_VERT, &info)) info = SCROLLINFO{};
        return info;
    }
    bool scrolls() const {
        const SCROLLINFO info = scrollInfo();
        return info.nMax - info.nMin + 1 > static_cast<int>(info.nPage) && info.nPage > 0;
    }
    // The window stays hidden (showing and hiding costs seconds under Wine), so the painting is
    // asked for directly.
    void paintNow() const {
        InvalidateRect(box_, nullptr, FALSE);
        SendMessageW(box_, WM_PAINT, 0, 0);
    }

    Host host_;
    HWND box_ = nullptr;
};

// The help window's 33 lines, the widest as wide as the box in 12-pixel SimSun, show whole: every
// line on one row, no scroll bar.
TEST_F(HypertextBoxTest, HelpTextShowsWholeWithItsOwnLineBreaks) {
    const std::wstring help = sampleHelpText();
    ASSERT_TRUE(SetWindowTextW(box_, help.c_str()));
    paintNow();
    EXPECT_EQ(windowText(box_), help);
    EXPECT_EQ(hypertextRowCount(box_), 33);
    EXPECT_FALSE(scrolls());
}

TEST_F(HypertextBoxTest, TextThatFitsAtNoSizeWrapsAndScrolls) {
    std::wstring tall = sampleHelpText();
    for (int line = 0; line < 80; ++line) tall += L"\r\n第一次使用请设置热键";
    ASSERT_TRUE(SetWindowTextW(box_, tall.c_str()));
    paintNow();
    EXPECT_TRUE(scrolls());

    SendMessageW(box_, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_GT(GetScrollPos(box_, SB_VERT), 0);
    SendMessageW(box_, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(GetScrollPos(box_, SB_VERT), 0);
}

TEST_F(HypertextBoxTest, ShortTextDoesNotScroll) {
    SetWindowTextW(box_, L"<b>one line</b>");
    paintNow();
    EXPECT_FALSE(scrolls());
}

TEST_F(HypertextBoxTest, LinksAreFoundWhereTheyAreShown) {
    SetWindowTextW(box_, L"<a href=\"http://example.com/\">a link</a>\r\nplain text");
    EXPECT_EQ(hypertextLinkAt(box_, POINT{6, 6}), L"http://example.com/");
    EXPECT_EQ(hypertextLinkAt(box_, POINT{340, 6}), L"");  // right of the link's text
    EXPECT_EQ(hypertextLinkAt(box_, POINT{6, 40}), L"");   // over the plain second line
}

TEST_F(HypertextBoxTest, ClickedLinkGoesToTheShellWithoutHoldingUpTheBox) {
    SlowShell shell;
    SetWindowTextW(box_, L"<a href=\"http://example.com/\">a link</a>\r\nplain text");
    for (UINT message : {UINT{WM_LBUTTONDOWN}, UINT{WM_LBUTTONUP}})
        SendMessageW(box_, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(6, 6));
    const std::vector<SlowShell::Opened> opened = shell.opened(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].address, L"http://example.com/");
    EXPECT_NE(opened[0].thread, GetCurrentThreadId());
    EXPECT_EQ(shell.finished(), 0);
}

TEST_F(HypertextBoxTest, ScrollingMovesTheLinksWithTheText) {
    std::wstring text = L"<a href=\"https://example.com/top\">top</a>";
    for (int line = 0; line < 80; ++line) text += L"\r\nline";
    SetWindowTextW(box_, text.c_str());
    ASSERT_EQ(hypertextLinkAt(box_, POINT{6, 6}), L"https://example.com/top");
    SendMessageW(box_, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(hypertextLinkAt(box_, POINT{6, 6}), L"");
}

TEST_F(HypertextBoxTest, LongLinesWrapInsteadOfRunningOut) {
    std::wstring text = L"<font color=red>";
    for (int i = 0; i < 1600; ++i) text += L"宽";
    text += L"</font>";
    SetWindowTextW(box_, text.c_str());
    paintNow();
    // 1600 wide characters fit no width at any size: at the smallest, 8 pixels, they take more
    // than 35 rows of the box's 360 pixels.
    EXPECT_GT(hypertextRowCount(box_), 35);
}

TEST_F(HypertextBoxTest, JunkNeverBreaksTheBox) {
    std::vector<std::wstring> junk = {
        L"<",
        L">",
        L"&",
        L"<a",
        L"<a href=",
        L"<a href=\"",
        L"</a></b></font>",
        L"<font color=>x",
        L"<b><b><b><b>",
        L"&#xFFFFFFFF;&#99999999;",
        L"\r\r\n\n\r",
        std::wstring(1, static_cast<wchar_t>(0xD800)) + L"<b>" +
            std::wstring(1, static_cast<wchar_t>(0xDFFF)),
    };
    std::uint32_t seed = 12345;
    std::wstring noise;
    const std::wstring alphabet = L"<>/&;#\"'= \r\nabfontcolrhe宋体";
    for (int i = 0; i < 65536; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise += alphabet[(seed >> 16) % alphabet.size()];
    }
    junk.push_back(noise);
    for (const std::wstring& text : junk) {
        SetWindowTextW(box_, text.c_str());
        paintNow();
        SendMessageW(box_, WM_VSCROLL, SB_BOTTOM, 0);
        SendMessageW(box_, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
        paintNow();
        ASSERT_TRUE(IsWindow(box_));
    }
    EXPECT_EQ(windowText(box_), noise);
}

TEST(ExternalLinks, OnlyWebAndMailAddressesOpen) {
    struct Case {
        const wchar_t* address;
        bool openable;
    };
    const Case cases[] = {
        {L"http://example.com/", true},
        {L"HTTPS://example.com/x?y=1", true},
        {L"mailto:someone@example.com", true},
        {L"file:///C:/Windows/win.ini", false},
        {L"javascript:alert(1)", false},
        {L"C:\\Windows\\notepad.exe", false},
        {L"notepad", false},
        {L"http:/example.com", false},
        {L"http://", false},
        {L"", false},
        {L"http://example.com/\r\nfile:x", false},
        {L" http://example.com/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOpenableLink(c.address), c.openable) << toUtf8(c.address);
}

TEST(ExternalLinks, OpeningReturnsWhileTheShellIsStillBusyElsewhere) {
    SlowShell shell;
    EXPECT_TRUE(openExternalLink(L"http://example.com/a", SW_SHOWNORMAL));
    EXPECT_TRUE(openExternalLink(L"mailto:someone@example.com", SW_SHOWMAXIMIZED));
    EXPECT_FALSE(openExternalLink(L"file:///C:/Windows/win.ini", SW_SHOWNORMAL));
    const std::vector<SlowShell::Opened> opened = shell.opened(2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(shell.finished(), 0);  // both calls came back while the shell still works
    for (const SlowShell::Opened& o : opened) EXPECT_NE(o.thread, GetCurrentThreadId());
    std::vector<std::pair<std::wstring, int>> given;
    for (const SlowShell::Opened& o : opened) given.emplace_back(o.address, o.show);
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, (std::vector<std::pair<std::wstring, int>>{
                         {L"http://example.com/a", SW_SHOWNORMAL},
                         {L"mailto:someone@example.com", SW_SHOWMAXIMIZED}}));
    shell.letGo();
    waitForExternalLinks();
    EXPECT_EQ(shell.finished(), 2);
}

TEST(ExternalLinks, DesktopOpensMaximisedWithoutWaitingAndWaitsWhenItGoes) {
    SlowShell shell;
    {
        Win32Desktop desktop;
        desktop.openAddress("http://example.com/site");
        const std::vector<SlowShell::Opened> opened = shell.opened(1);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].address, L"http://example.com/site");
        EXPECT_EQ(opened[0].show, SW_SHOWMAXIMIZED);
        EXPECT_EQ(shell.finished(), 0);
        shell.letGo();
    }
    EXPECT_EQ(shell.finished(), 1);
}

// --- Message boxes ---

// What the open message box of this thread shows on its OK button; the box is closed with it.
std::wstring messageBoxButton;

void CALLBACK readAndCloseMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (std::wstring_view(className) != L"#32770") return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return;
    KillTimer(nullptr, timer);
    wchar_t caption[32] = {};
    GetDlgItemTextW(box, IDOK, caption, 32);
    messageBoxButton = caption;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(MessageBoxes, TheButtonReadsInChineseWhateverTheSystemsLanguage) {
    Win32Desktop desktop;
    for (const bool error : {false, true}) {
        messageBoxButton.clear();
        SetTimer(nullptr, 0, 50, readAndCloseMessageBox);
        if (error) {
            desktop.showError(nullptr, "保存失败", "错误");
        } else {
            desktop.showMessage(nullptr, "保存配置成功！", "提示");
        }
        EXPECT_EQ(messageBoxButton, L"确定") << (error ? "error" : "message");
    }
}

// --- Browser pane ---

TEST(BrowserPane, LivesAndKeepsItsAddressWithOrWithoutABrowser) {
    registerBrowserPaneClass();
    Host host;
    const std::wstring start = L"http://127.0.0.1:9/game.html";
    HWND pane = host.child(kBrowserPaneClass, start, 400, 300);
    ASSERT_NE(pane, nullptr);
    pumpWaiting();
    EXPECT_TRUE(IsWindow(pane));
    EXPECT_EQ(windowText(pane), start);

    const std::wstring next = L"http://127.0.0.1:9/ad.html";
    EXPECT_TRUE(SetWindowTextW(pane, next.c_str()));
    MoveWindow(pane, 0, 0, 208, 35, TRUE);
    SetFocus(pane);
    pumpWaiting();
    EXPECT_TRUE(IsWindow(pane));
    EXPECT_EQ(windowText(pane), next);
    std::printf("browser control embedded: %s\n", browserPaneHasBrowser(pane) ? "yes" : "no");
    EXPECT_FALSE(browserPaneHasBrowser(host.get()));  // not a pane
}

// The pane's site, asked for one of its interfaces as the browser control asks for it.
template <typename Interface>
Interface* siteInterface(HWND pane, REFIID iid) {
    IUnknown* site = browserPaneSite(pane);
    if (site == nullptr) return nullptr;
    void* found = nullptr;
    site->QueryInterface(iid, &found);
    site->Release();
    return static_cast<Interface*>(found);
}

class BrowserSiteTest : public testing::Test {
  protected:
    void SetUp() override {
        registerBrowserPaneClass();
        pane_ = host_.child(kBrowserPaneClass, L"about:blank", 400, 300);
        ASSERT_NE(pane_, nullptr);
    }

    Host host_;
    HWND pane_ = nullptr;
};

TEST_F(BrowserSiteTest, AsksForDpiScalingAndKeepsTheControlsFrameAndScrollBars) {
    IDocHostUIHandler* handler = siteInterface<IDocHostUIHandler>(pane_, IID_IDocHostUIHandler);
    ASSERT_NE(handler, nullptr);
    DOCHOSTUIINFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
    handler->Release();
    EXPECT_NE(info.dwFlags & DOCHOSTUIFLAG_DPI_AWARE, 0u);
    // The crops of the panes are laid out for the border and scroll bars of the defaults.
    constexpr DWORD kDefaultLook[] = {DOCHOSTUIFLAG_NO3DBORDER, DOCHOSTUIFLAG_NO3DOUTERBORDER,
                                      DOCHOSTUIFLAG_SCROLL_NO, DOCHOSTUIFLAG_DIALOG};
    for (DWORD kept : kDefaultLook) EXPECT_EQ(info.dwFlags & kept, 0u) << kept;
    EXPECT_EQ(info.pchHostCss, nullptr);
    EXPECT_EQ(browserPaneSite(host_.get()), nullptr);  // not a pane
}

// DWebBrowserEvents2::NewWindow3 as the control raises it: (ppDisp, Cancel, dwFlags,
// bstrUrlContext, bstrUrl), stored last argument first. Returns whether it was cancelled.
bool raiseNewWindow(HWND pane, const wchar_t* url) {
    IDispatch* events = siteInterface<IDispatch>(pane, DIID_DWebBrowserEvents2);
    if (events == nullptr) return false;
    IDispatch* newWindow = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    BSTR address = SysAllocString(url);
    BSTR context = SysAllocString(L"http://example.com/game.html");
    VARIANT arguments[5];
    for (VARIANT& argument : arguments) VariantInit(&argument);
    arguments[4].vt = VT_BYREF | VT_DISPATCH;
    arguments[4].ppdispVal = &newWindow;
    arguments[3].vt = VT_BYREF | VT_BOOL;
    arguments[3].pboolVal = &cancel;
    arguments[2].vt = VT_I4;
    arguments[2].lVal = 0;
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = context;
    arguments[0].vt = VT_BSTR;
    arguments[0].bstrVal = address;
    DISPPARAMS parameters{arguments, nullptr, 5, 0};
    events->Invoke(DISPID_NEWWINDOW3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                   nullptr, nullptr, nullptr);
    events->Release();
    SysFreeString(address);
    SysFreeString(context);
    return cancel == VARIANT_TRUE;
}

TEST_F(BrowserSiteTest, NewWindowOfAPageGoesToTheShellOffThisThread) {
    SlowShell shell;
    EXPECT_TRUE(raiseNewWindow(pane_, L"https://example.com/news.html"));
    const std::vector<SlowShell::Opened> opened = shell.opened(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].address, L"https://example.com/news.html");
    EXPECT_NE(opened[0].thread, GetCurrentThreadId());
    EXPECT_EQ(shell.finished(), 0);  // the event came back while the shell still works
}

TEST_F(BrowserSiteTest, NewWindowForAnythingButAWebOrMailAddressOpensNothing) {
    SlowShell shell;
    for (const wchar_t* address :
         {L"file:///C:/Windows/win.ini", L"javascript:alert(1)", L"C:\\Windows\\notepad.exe"}) {
        EXPECT_TRUE(raiseNewWindow(pane_, address)) << toUtf8(address);
    }
    EXPECT_TRUE(shell.opened(1, 50).empty());
}

TEST(BrowserPane, ManyPanesComeAndGo) {
    registerBrowserPaneClass();
    for (int round = 0; round < 3; ++round) {
        Host host;
        std::vector<HWND> panes;
        for (int i = 0; i < 3; ++i) {
            panes.push_back(host.child(kBrowserPaneClass, L"about:blank", 100, 100, 100 + i));
        }
        pumpWaiting();
        for (HWND pane : panes) ASSERT_TRUE(IsWindow(pane));
        DestroyWindow(panes[0]);  // one alone, the others with their parent
        EXPECT_FALSE(IsWindow(panes[0]));
    }
}

}  // namespace
}  // namespace km::win32
