#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/services/Win32Timing.h"
#include "platform/win32/services/Win32UiTasks.h"
#include "platform/win32/window/Win32Window.h"
#include "tests/win32/MessagePump.h"

namespace km::win32 {
namespace {

using platform::UnitKind;
using platform::WindowSpec;
using win32test::pumpUntil;
using win32test::pumpWaiting;
using win32test::windowSystem;

WindowSpec timelineSpec() {
    WindowSpec spec;
    spec.caption = "按键时间线";
    spec.frame = platform::Frame::FixedTool;
    spec.outerSize = {480, 260};
    spec.units = {
        platform::unit("时间线", UnitKind::DrawingBox, {0, 0, 474, 234}),
        platform::unit("游戏主窗口", UnitKind::BrowserPane, {0, 0, 10, 10}, "about:blank")};
    return spec;
}

class TimelineUnits : public ::testing::Test {
  protected:
    void SetUp() override {
        windowSystem();
        window = Win32Window::create(timelineSpec(), nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        window.reset();
        pumpWaiting();
    }
    HWND unitWindow(std::string_view name) const {
        return reinterpret_cast<HWND>(window->unitHandle(name).value);
    }
    std::unique_ptr<Win32Window> window;
};

// The box paints into a bitmap as it would on the screen: each bar in its colour at its place,
// the background around it, a mark line across it.
TEST_F(TimelineUnits, DrawingBoxPaintsEveryRectangleAndLineWhereTheDrawingPutsThem) {
    platform::Drawing drawing;
    drawing.background = {255, 255, 255};
    drawing.rects = {{{45, 8, 10, 10}, {52, 101, 196}}, {{149, 22, 104, 10}, {178, 178, 178}}};
    drawing.lines = {{96, 4, 96, 40, {208, 32, 32}, 1}};
    drawing.texts = {{4, 60, "1. X  计划 0  收到 1  相差 +1 ms", {0, 0, 0}, 11}};
    window->setDrawing("时间线", drawing);
    HWND box = unitWindow("时间线");
    RECT client{};
    GetClientRect(box, &client);
    ASSERT_GT(client.right, 300);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe probes[] = {
        {45, 8, RGB(52, 101, 196)},    {54, 17, RGB(52, 101, 196)},   {55, 12, RGB(255, 255, 255)},
        {44, 12, RGB(255, 255, 255)},  {150, 25, RGB(178, 178, 178)}, {252, 31, RGB(178, 178, 178)},
        {253, 25, RGB(255, 255, 255)}, {96, 30, RGB(208, 32, 32)},    {97, 30, RGB(255, 255, 255)},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(GetPixel(dc, probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    int inked = 0;  // the text's line, drawn in black
    for (int x = 4; x < 200; ++x)
        for (int y = 60; y < 72; ++y) inked += GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GT(inked, 20);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(TimelineUnits, KeysThePagesDocumentReceivesReachThePanesHandlerTimedOnArrival) {
    std::vector<platform::PageKey> heard;
    window->onPageKey("游戏主窗口", [&](const platform::PageKey& key) { heard.push_back(key); });
    HWND pane = unitWindow("游戏主窗口");
    const platform::MonotonicTime before = performanceNow();
    SendMessageW(pane, kBrowserPageKey, 0x58, 1);
    SendMessageW(pane, kBrowserPageKey, 0x58, 0);
    SendMessageW(pane, kBrowserPageKey, 0, 1);  // a key the page could not name
    const platform::MonotonicTime after = performanceNow();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].key, 0x58);
    EXPECT_TRUE(heard[0].down);
    EXPECT_FALSE(heard[1].down);
    EXPECT_GE(heard[0].at, before);
    EXPECT_LE(heard[1].at, after);
    EXPECT_LE(heard[0].at, heard[1].at);
}

TEST(Win32UiTasksTest, TasksPostedFromAnotherThreadRunOnTheUiThreadInOrder) {
    Win32UiTasks ui;
    const DWORD uiThread = GetCurrentThreadId();
    std::vector<int> ran;
    std::atomic<bool> allOnUiThread{true};
    std::thread poster([&] {
        for (int task = 0; task < 100; ++task)
            ui.post([&, task] {
                ran.push_back(task);
                if (GetCurrentThreadId() != uiThread) allOnUiThread = false;
            });
    });
    poster.join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the loop does
    ASSERT_TRUE(pumpUntil([&] { return ran.size() == 100; }));
    for (int task = 0; task < 100; ++task) EXPECT_EQ(ran[static_cast<std::size_t>(task)], task);
    EXPECT_TRUE(allOnUiThread);
}

TEST(Win32UiTasksTest, TasksStillWaitingWhenTheQueueGoesNeverRun) {
    bool ran = false;
    {
        Win32UiTasks ui;
        ui.post([&] { ran = true; });
    }
    pumpWaiting();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace km::win32
