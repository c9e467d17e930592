#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/controls/BrowserPane.h"
#include "platform/win32/window/Win32Window.h"
#include "platform/win32/window/Win32WindowSystem.h"
#include "tests/win32/KeyboardState.h"
#include "tests/win32/MessagePump.h"

namespace km::win32 {
namespace {

using win32test::KeyboardState;
using win32test::pumpWaiting;
using win32test::windowSystem;

using platform::Event;
using platform::UnitKind;
using platform::UnitSpec;
using platform::WindowSpec;

// The main window in small: a game pane under a menu whose shortcuts the browser would also
// like to have (F5 refreshes a page).
WindowSpec gameWindowSpec() {
    WindowSpec spec;
    spec.caption = "键盘测试";
    spec.frame = platform::Frame::FixedMain;
    spec.outerSize = {420, 320};
    spec.menus = {{"主菜单",
                   {{"刷新", "F5"}, {"键位设置", "F8"}, {"启动", "F10"}, {"透明度增加", "Ctrl+U"}},
                   false}};
    UnitSpec pane;
    pane.name = "游戏主窗口";
    pane.kind = UnitKind::BrowserPane;
    pane.rect = {0, 0, 400, 240};
    pane.caption = "about:blank";
    UnitSpec button;
    button.name = "按钮1";
    button.kind = UnitKind::Button;
    button.rect = {10, 250, 80, 20};
    button.caption = "确定";
    spec.units = {pane, button};
    return spec;
}

struct Key {
    const char* name;
    UINT message;
    WPARAM key;
    std::initializer_list<int> held;
};

// The keys a page needs from its host, as the system queues them.
const Key kPageKeys[] = {
    {"Tab", WM_KEYDOWN, VK_TAB, {}},           {"Shift+Tab", WM_KEYDOWN, VK_TAB, {VK_SHIFT}},
    {"Enter", WM_KEYDOWN, VK_RETURN, {}},      {"Delete", WM_KEYDOWN, VK_DELETE, {}},
    {"Left", WM_KEYDOWN, VK_LEFT, {}},         {"Ctrl+C", WM_KEYDOWN, 'C', {VK_CONTROL}},
    {"Ctrl+V", WM_KEYDOWN, 'V', {VK_CONTROL}}, {"a typed", WM_CHAR, 'a', {}},
    {"Tab released", WM_KEYUP, VK_TAB, {}},    {"Alt+Left", WM_SYSKEYDOWN, VK_LEFT, {VK_MENU}},
};

MSG keyMessage(HWND target, const Key& key) {
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key.key), MAPVK_VK_TO_VSC);
    LPARAM parameter = 1 | static_cast<LPARAM>(scan << 16);
    if (key.message == WM_KEYUP) parameter |= static_cast<LPARAM>(3u << 30);
    if (key.message == WM_SYSKEYDOWN) parameter |= 1L << 29;
    MSG message{};
    message.hwnd = target;
    message.message = key.message;
    message.wParam = key.key;
    message.lParam = parameter;
    message.time = GetTickCount();
    return message;
}

bool sameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
           a.lParam == b.lParam && a.time == b.time && a.pt.x == b.pt.x && a.pt.y == b.pt.y;
}

// The pane and every window the browser control made inside it, outermost first.
std::vector<HWND> paneAndDescendants(HWND pane) {
    std::vector<HWND> windows{pane};
    EnumChildWindows(
        pane,
        [](HWND child, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Counts the key messages that reach a window's procedure, that is, were dispatched to it.
class ArrivalCounter {
  public:
    explicit ArrivalCounter(HWND window) : window_(window) {
        SetWindowSubclass(window_, count, kId, reinterpret_cast<DWORD_PTR>(this));
    }
    ArrivalCounter(const ArrivalCounter&) = delete;
    ArrivalCounter& operator=(const ArrivalCounter&) = delete;
    ~ArrivalCounter() {
        if (IsWindow(window_)) RemoveWindowSubclass(window_, count, kId);
    }
    int arrivals() const { return arrivals_; }

  private:
    static constexpr UINT_PTR kId = 0x6b6579;
    static LRESULT CALLBACK count(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR self) {
        if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
            ++reinterpret_cast<ArrivalCounter*>(self)->arrivals_;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND window_;
    int arrivals_ = 0;
};

class BrowserKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windowSystem();
        window = Win32Window::create(gameWindowSpec(), nullptr);
        ASSERT_NE(window, nullptr);
        pane = reinterpret_cast<HWND>(window->unitHandle("游戏主窗口").value);
        ASSERT_NE(pane, nullptr);
        pumpWaiting();
    }
    void TearDown() override {
        window.reset();
        pumpWaiting();
    }

    HWND hwnd() const { return reinterpret_cast<HWND>(window->handle().value); }
    HWND button() const { return reinterpret_cast<HWND>(window->unitHandle("按钮1").value); }

    std::unique_ptr<Win32Window> window;
    HWND pane = nullptr;
};

TEST_F(BrowserKeysTest, MessagesNotMeantForAPaneAreLeftAlone) {
    struct Case {
        const char* what;
        HWND target;
        UINT message;
    };
    const Case cases[] = {
        {"key for the window", hwnd(), WM_KEYDOWN},
        {"key for a button", button(), WM_KEYDOWN},
        {"character for a button", button(), WM_CHAR},
        {"key for no window", nullptr, WM_KEYDOWN},
        {"key for the desktop", GetDesktopWindow(), WM_KEYDOWN},
        {"mouse for the pane", pane, WM_LBUTTONDOWN},
        {"command for the pane", pane, WM_COMMAND},
        {"timer for the pane", pane, WM_TIMER},
    };
    for (const Case& c : cases) {
        MSG message{c.target, c.message, VK_TAB, 1, 1234, {5, 6}};
        const MSG before = message;
        EXPECT_FALSE(translateBrowserKey(message)) << c.what;
        EXPECT_TRUE(sameMessage(message, before)) << c.what;
    }
}

// Whatever the control makes of a key, the loop either leaves it to the control or dispatches
// it, never both and never neither.
TEST_F(BrowserKeysTest, KeysForThePaneAreTakenByTheControlOrDispatched) {
    SetFocus(pane);
    pumpWaiting();
    const bool live = browserPaneHasBrowser(pane);
    const std::vector<HWND> targets = paneAndDescendants(pane);
    std::printf("browser control live: %s; windows in the pane: %zu\n", live ? "yes" : "no",
                targets.size());
    for (HWND target : targets) {
        std::string takenKeys;
        for (const Key& key : kPageKeys) {
            KeyboardState state(key.held);
            MSG asked = keyMessage(target, key);
            const bool taken = translateBrowserKey(asked);
            if (!live) {
                EXPECT_FALSE(taken) << key.name;
            }
            if (taken) takenKeys += std::string(takenKeys.empty() ? "" : ", ") + key.name;

            ArrivalCounter counter(target);
            MSG looped = keyMessage(target, key);
            dispatchMessage(looped);
            EXPECT_EQ(counter.arrivals(), taken ? 0 : 1) << key.name;
            pumpWaiting();
        }
        wchar_t className[64] = {};
        GetClassNameW(target, className, 64);
        std::printf("  keys the control took in %ls: %s\n", className,
                    takenKeys.empty() ? "none" : takenKeys.c_str());
    }
    EXPECT_TRUE(IsWindow(pane));
}

// The menu shortcuts win over the page, also over the control's own (F5 would reload it), and
// wherever inside the pane the keyboard is.
TEST_F(BrowserKeysTest, MenuShortcutsWinWhileThePaneHasTheKeyboard) {
    std::vector<std::string> commands;
    for (const char* item : {"刷新", "键位设置", "启动", "透明度增加"}) {
        window->on(item, Event::MenuCommand,
                   [&commands, item](std::int32_t) { commands.emplace_back(item); });
    }
    SetFocus(pane);
    pumpWaiting();
    HWND focus = GetFocus();
    std::vector<HWND> targets = paneAndDescendants(pane);
    if (focus != nullptr && focus != pane && IsChild(pane, focus)) targets.push_back(focus);
    struct Case {
        Key key;
        const char* item;  // nullptr: no menu item
    };
    const Case cases[] = {
        {{"F5", WM_KEYDOWN, VK_F5, {}}, "刷新"},
        {{"F8", WM_KEYDOWN, VK_F8, {}}, "键位设置"},
        {{"F10", WM_SYSKEYDOWN, VK_F10, {}}, "启动"},
        {{"Ctrl+U", WM_KEYDOWN, 'U', {VK_CONTROL}}, "透明度增加"},
        {{"U", WM_KEYDOWN, 'U', {}}, nullptr},
        {{"Tab", WM_KEYDOWN, VK_TAB, {}}, nullptr},
    };
    for (HWND target : targets) {
        for (const Case& c : cases) {
            commands.clear();
            KeyboardState state(c.key.held);
            ArrivalCounter counter(target);
            MSG message = keyMessage(target, c.key);
            dispatchMessage(message);
            pumpWaiting();
            if (c.item == nullptr) {
                EXPECT_TRUE(commands.empty()) << c.key.name;
            } else {
                EXPECT_EQ(commands, std::vector<std::string>{c.item}) << c.key.name;
                EXPECT_EQ(counter.arrivals(), 0) << c.key.name;  // neither page nor control saw it
            }
        }
    }
}

// A pane made on a thread without OLE holds no control: it takes no keys, and they reach it.
TEST_F(BrowserKeysTest, PaneWithoutAControlTakesNoKeys) {
    bool hadBrowser = true;
    std::vector<std::string> taken;
    int dispatched = 0;
    std::thread worker([&] {
        HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        HWND bare = CreateWindowExW(0, kBrowserPaneClass, L"about:blank", WS_CHILD | WS_VISIBLE, 0,
                                    0, 200, 200, host, nullptr, GetModuleHandleW(nullptr), nullptr);
        hadBrowser = browserPaneHasBrowser(bare);
        {
            ArrivalCounter counter(bare);
            for (const Key& key : kPageKeys) {
                KeyboardState state(key.held);
                MSG message = keyMessage(bare, key);
                if (translateBrowserKey(message)) taken.emplace_back(key.name);
                dispatchMessage(message);
            }
            dispatched = counter.arrivals();
        }
        DestroyWindow(host);
    });
    worker.join();
    ASSERT_FALSE(hadBrowser) << "OLE reached the worker thread after all";
    EXPECT_TRUE(taken.empty()) << taken.front();
    EXPECT_EQ(dispatched, static_cast<int>(std::size(kPageKeys)));
}

}  // namespace
}  // namespace km::win32
