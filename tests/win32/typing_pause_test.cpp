// Pausing remap mode while the player types, on the Windows backend: the game pane's report
// that a text field has the focus (sent here by the test as the pane sends it, since Wine shows
// no page) reaches the input thread's hook as the pause flag, and J then reaches the focused
// window as J instead of C.

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "chrome/TypingPauseControl.h"
#include "engine/BindingSlots.h"
#include "platform/ini/IniFileStore.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/services/Win32Desktop.h"
#include "platform/win32/services/Win32InputThread.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "platform/win32/window/Win32WindowSystem.h"
#include "tests/win32/KeyWindow.h"
#include "tests/win32/MessagePump.h"
#include "tests/win32/OtherProgramKey.h"
#include "tests/win32/ScratchFolder.h"

namespace km::win32 {
namespace {

constexpr char kGamePane[] = "游戏主窗口";
constexpr char kAdvertPane[] = "广告页面";
constexpr char kStatusBar[] = "状态条1";

using win32test::FolderFiles;
using win32test::pumpUntil;

// The window that has the keyboard focus, as the game pane would: it notes its key-downs.
class KeyTarget {
  public:
    KeyTarget() {
        SetForegroundWindow(window_.hwnd());
        SetFocus(window_.hwnd());
    }

    std::vector<UINT> downs() const {
        std::vector<UINT> downs;
        for (const win32test::KeyMessage& key : window_.keys())
            if (key.down) downs.push_back(key.virtualKey);
        return downs;
    }
    bool sawUp(UINT key) const {
        const std::vector<win32test::KeyMessage> messages = window_.keysOf(key);
        return std::any_of(messages.begin(), messages.end(),
                           [](const win32test::KeyMessage& message) { return !message.down; });
    }
    void clear() { window_.clear(); }
    // Wine activates a window some messages after it was asked to; a key sent before then goes
    // to whichever window was active.
    bool hasFocus() const {
        return GetForegroundWindow() == window_.hwnd() && GetFocus() == window_.hwnd();
    }

  private:
    win32test::KeyWindow window_{L"typing target", true};
};

using win32test::otherProgramKey;

void send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A tap of each key.
void tap(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        inputs.push_back(otherProgramKey(key, true));
        inputs.push_back(otherProgramKey(key, false));
    }
    send(inputs);
}

platform::WindowSpec mainWindow() {
    using platform::unit;
    using platform::UnitKind;
    platform::WindowSpec spec;
    spec.name = "typing.main";
    spec.caption = "Vantorel V2.1版";
    spec.frame = platform::Frame::FixedMain;
    spec.outerSize = {640, 480};
    spec.menus = {{"主菜单", {{engine::kPauseWhileTypingMenuItem, "", true}}, false}};
    platform::UnitSpec status = unit(kStatusBar, UnitKind::StatusBar, {0, 0, 0, 20});
    status.statusParts = {{60, "当前状态"}, {120, chrome::kRemapWaitingText}};
    spec.units = {unit(kGamePane, UnitKind::BrowserPane, {0, 0, 300, 200}, "about:blank"),
                  unit(kAdvertPane, UnitKind::BrowserPane, {300, 0, 300, 200}, "about:blank"),
                  unit(chrome::kStartButton, UnitKind::Button, {5, 220, 96, 20}, "启动改键"),
                  unit(chrome::kStopButton, UnitKind::Button, {105, 220, 96, 20}, "停止改键"),
                  unit("标签1", UnitKind::Label, {0, 250, 16, 16}),
                  status};
    return spec;
}

class TypingPauseOnWindows : public ::testing::Test {
  protected:
    TypingPauseOnWindows() {
        engine::Bindings values{};
        values[0] = 'J';  // attack: J sends C
        EXPECT_TRUE(engine::saveBindings(files, ini, values).ok);
        EXPECT_TRUE(engine::savePauseWhileTyping(files, ini, true).ok);
    }

    // What the pane sends itself when a text field of its page takes or loses the focus.
    void paneReports(const char* pane, bool focused) {
        SendMessageW(reinterpret_cast<HWND>(window->unitHandle(pane).value), kBrowserTextFieldFocus,
                     focused ? 1 : 0, 0);
    }
    // The key-downs the focused window got from a tap of J. The marker M goes out once the
    // answer to J has come: sent with J, it could overtake the C that the input thread sends
    // when the hook sees J.
    std::vector<UINT> downsOfJ() {
        target.clear();
        tap({'J'});
        pumpUntil([&] { return !target.downs().empty(); });
        tap({'M'});
        EXPECT_TRUE(pumpUntil([&] { return target.sawUp('M'); }));
        std::vector<UINT> downs = target.downs();
        downs.pop_back();  // M
        return downs;
    }
    std::string remapStatus() const { return window->statusText(kStatusBar, 1); }

    win32test::ScratchFolder folder_{L"打字暂停"};
    FolderFiles files{toUtf8(folder_.path())};
    Win32TextCodec codec;
    platform::IniFileStore ini{files, codec};
    Win32Desktop desktop;
    Win32WindowSystem windows;
    Win32InputThread input;
    std::unique_ptr<platform::Window> window = windows.create(mainWindow(), nullptr);
    KeyTarget target;
    engine::SharedPauseFlag flag = std::make_shared<engine::PauseFlag>();
    chrome::RemapMode remap{{input, files, ini, flag}, *window, {"Vantorel V2.1版", true}};
    chrome::TypingPauseControl control{
        {files, ini, desktop}, *window, kGamePane, flag, [this](bool paused) {
            remap.showTypingPause(paused);
        }};
};

TEST_F(TypingPauseOnWindows, TriggerPassesWhileTheGamePanesTextFieldHasTheFocus) {
    control.loadOption();
    ASSERT_TRUE(control.optionOn());
    remap.start();
    ASSERT_TRUE(pumpUntil([&] { return target.hasFocus(); }));

    EXPECT_EQ(downsOfJ(), std::vector<UINT>{'C'});

    paneReports(kGamePane, true);
    EXPECT_EQ(remapStatus(), "输入中暂停");
    EXPECT_EQ(downsOfJ(), std::vector<UINT>{'J'});
    EXPECT_TRUE(target.sawUp('J'));

    paneReports(kAdvertPane, true);  // another pane's field changes nothing
    paneReports(kGamePane, false);
    EXPECT_EQ(remapStatus(), "正在进行改键");
    EXPECT_EQ(downsOfJ(), std::vector<UINT>{'C'});
    remap.end();
}

// Held down while typing, J repeats after the field lost the focus: the repeats are presses,
// and the field, which saw J go down, still gets its J up.
TEST_F(TypingPauseOnWindows, KeyHeldWhileTheFieldLosesTheFocusIsNotLeftDownThere) {
    control.loadOption();
    remap.start();
    ASSERT_TRUE(pumpUntil([&] { return target.hasFocus(); }));
    paneReports(kGamePane, true);
    target.clear();

    send({otherProgramKey('J', true)});
    ASSERT_TRUE(pumpUntil([&] { return !target.downs().empty(); }));
    paneReports(kGamePane, false);
    send({otherProgramKey('J', true)});  // a repeat, remapped now
    const auto sawC = [&] {
        return std::find(target.downs().begin(), target.downs().end(), 'C') != target.downs().end();
    };
    EXPECT_TRUE(pumpUntil(sawC));
    send({otherProgramKey('J', false), otherProgramKey('M', true), otherProgramKey('M', false)});
    ASSERT_TRUE(pumpUntil([&] { return target.sawUp('M'); }));

    EXPECT_TRUE(target.sawUp('J'));
    remap.end();
}

}  // namespace
}  // namespace km::win32
