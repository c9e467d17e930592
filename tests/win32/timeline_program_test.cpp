// The window 按键时间线 on the Windows backend: remap mode's jump kick, played on the input
// thread, hands its plan to the user-interface thread through the UI task queue; the keys that
// reach the focused window are handed to the game pane as its document would report them (Wine
// has no HTML engine, so the test sends the pane's message itself as each key arrives), and the
// window lists each step beside the moment the pane heard it.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "engine/BindingSlots.h"
#include "platform/ini/IniFileStore.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/services/Win32Desktop.h"
#include "platform/win32/services/Win32InputThread.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "platform/win32/services/Win32UiTasks.h"
#include "platform/win32/window/Win32WindowSystem.h"
#include "tests/win32/KeyWindow.h"
#include "tests/win32/MessagePump.h"
#include "tests/win32/OtherProgramKey.h"
#include "tests/win32/ScratchFolder.h"
#include "timeline/KeyTimelineWindow.h"
#include "timeline/TimelineDrawing.h"

namespace km::win32 {
namespace {

constexpr char kGamePane[] = "游戏主窗口";
using win32test::FolderFiles;
using win32test::otherProgramKey;
using win32test::pumpUntil;

platform::WindowSpec mainWindow() {
    using platform::unit;
    using platform::UnitKind;
    platform::WindowSpec spec;
    spec.name = "timeline.main";
    spec.caption = "Vantorel V2.1版";
    spec.frame = platform::Frame::FixedMain;
    spec.outerSize = {640, 480};
    spec.units = {unit(kGamePane, UnitKind::BrowserPane, {0, 0, 300, 200}, "about:blank"),
                  unit("标签1", UnitKind::Label, {0, 250, 16, 16})};
    return spec;
}

bool hasText(const platform::Drawing& drawing, const std::string& start) {
    return std::any_of(drawing.texts.begin(), drawing.texts.end(),
                       [&](const auto& text) { return text.text.rfind(start, 0) == 0; });
}

class TimelineOnWindows : public ::testing::Test {
  protected:
    TimelineOnWindows() {
        engine::Bindings values{};
        values[2] = 'K';  // the jump kick: X, C 50 ms later, C 300 ms after that
        EXPECT_TRUE(engine::saveBindings(files, ini, values).ok);
        SetForegroundWindow(target.hwnd());
        SetFocus(target.hwnd());
    }

    // Hands each key that reached the focused window since the last call to the game pane.
    void forwardKeysToThePane() {
        const auto& keys = target.keys();
        HWND pane = reinterpret_cast<HWND>(main->unitHandle(kGamePane).value);
        for (; forwarded < keys.size(); ++forwarded)
            SendMessageW(pane, kBrowserPageKey, keys[forwarded].virtualKey,
                         keys[forwarded].down ? 1 : 0);
    }

    win32test::ScratchFolder folder_{L"时间线"};
    FolderFiles files{toUtf8(folder_.path())};
    Win32TextCodec codec;
    platform::IniFileStore ini{files, codec};
    Win32Desktop desktop;
    Win32WindowSystem windows;
    Win32Scheduler scheduler;
    Win32UiTasks ui;
    Win32InputThread input;
    platform::Platform platform{input, scheduler, files, ini, windows, desktop, ui};
    std::unique_ptr<platform::Window> main = windows.create(mainWindow(), nullptr);
    timeline::KeyTimelineWindow timeline{platform, main.get()};
    win32test::KeyWindow target{L"timeline target", true};
    std::size_t forwarded = 0;
};

TEST_F(TimelineOnWindows, TheJumpKicksPlanArrivesFromTheInputThreadAndItsStepsAreListed) {
    main->onPageKey(kGamePane, [this](const platform::PageKey& key) { timeline.pageKey(key); });
    chrome::RemapMode remap{{input, files, ini, nullptr, nullptr, timeline.planListener()},
                            *main,
                            {"Vantorel V2.1版", true}};
    remap.start();
    timeline.open();
    SetForegroundWindow(target.hwnd());
    SetFocus(target.hwnd());
    ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == target.hwnd(); }));

    INPUT press[] = {otherProgramKey('K', true), otherProgramKey('K', false)};
    SendInput(2, press, sizeof(INPUT));
    const auto downs = [&] {
        forwardKeysToThePane();
        return std::count_if(target.keys().begin(), target.keys().end(),
                             [](const auto& key) { return key.down; });
    };
    ASSERT_TRUE(pumpUntil([&] { return downs() >= 3; }));
    EXPECT_TRUE(timeline.timeline().hasCombination());
    const auto listed = [&] {
        forwardKeysToThePane();
        const platform::Drawing drawing = timeline.window()->drawing(timeline::kTimelinePlot);
        return hasText(drawing, "1. X  计划 0  收到 ") &&
               hasText(drawing, "2. C  计划 50  收到 ") &&
               hasText(drawing, "3. C  计划 350  收到 ");
    };
    EXPECT_TRUE(pumpUntil(listed));
    const timeline::TimelineView view = timeline.timeline().view();
    ASSERT_EQ(view.lines.size(), 3u);
    ASSERT_TRUE(view.lines[1].receivedMs && view.lines[2].receivedMs);
    // The pane heard the steps at least their waits apart (Wine's timers are coarse, never early).
    EXPECT_GE(*view.lines[2].receivedMs - *view.lines[1].receivedMs, 290);
    remap.end();
}

}  // namespace
}  // namespace km::win32
