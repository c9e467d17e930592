// The Windows services against the real system (Wine in CI): hotkeys, key synthesis, the
// scheduler, files, the GBK codec and the linked pictures.

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/services/Win32FileSystem.h"
#include "platform/win32/services/Win32InputThread.h"
#include "platform/win32/services/Win32KeySynthesizer.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "platform/win32/window/Win32Resources.h"
#include "tests/win32/KeyWindow.h"
#include "tests/win32/MessagePump.h"
#include "tests/win32/OtherProgramKey.h"
#include "tests/win32/PhysicalKeyboard.h"
#include "tests/win32/ScratchFolder.h"

namespace km::win32 {
namespace {

using namespace std::chrono_literals;

using win32test::kDeadlineMs;
using win32test::pumpUntil;

using win32test::KeyMessage;

KeyMessage expectedKey(bool down, UINT virtualKey, bool extended = false) {
    return {down, virtualKey, MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC), extended};
}

// Test names from the cases' own names.
template <class Case>
std::string nameOf(const ::testing::TestParamInfo<Case>& testCase) {
    return testCase.param.name;
}

// A visible top-level window with the keyboard focus that records the keys it receives.
class TestWindow : public win32test::KeyWindow {
  public:
    TestWindow() : KeyWindow(L"services test", true) {}

    // Without a window manager Wine waits two seconds whenever a visible window goes, so one
    // window in front serves every test; each test starts with it focused and its lists empty.
    static TestWindow& focused() {
        static TestWindow* const window = new TestWindow();
        window->clear();
        SetForegroundWindow(window->hwnd());
        SetFocus(window->hwnd());
        window->drain();
        window->clear();
        return *window;
    }

    bool hasFocus() const { return GetForegroundWindow() == hwnd() && GetFocus() == hwnd(); }
    // Anything already posted by the time the marker arrives is in the lists by then.
    void drain() {
        pumpUntil([] { return false; }, 0);
    }
};

// xdotool's keystrokes into the test window, close together.
constexpr win32test::PhysicalKeyboard::Pacing kTapping{.settleMs = 0, .keyDelayMs = 30};

#define REQUIRE_PHYSICAL_KEYBOARD(keyboard) \
    if (!(keyboard).available()) GTEST_SKIP() << "KM_XDOTOOL is not set: no physical keys"

// ---------------------------------------------------------------------------------------------
// The input thread: registration

// Notes the presses it is given on the input thread; `answer` keys go out for each press.
class NotingHandler final : public platform::PressHandler {
  public:
    NotingHandler(platform::InputServices input, std::vector<HotkeyValue> answer = {})
        : input_(input), answer_(std::move(answer)) {}
    void onPress(HotkeyId id) override {
        {
            std::lock_guard lock(mutex_);
            presses_.push_back(id);
        }
        if (!answer_.empty()) input_.keys.sendKeys(answer_);
    }
    std::vector<HotkeyId> presses() const {
        std::lock_guard lock(mutex_);
        return presses_;
    }
    // The test's stand-in for the pause flag that the user-interface thread sets.
    bool passes(HotkeyId) const override { return passing.load(); }
    std::atomic<bool> passing{false};

  private:
    platform::InputServices input_;
    std::vector<HotkeyValue> answer_;
    mutable std::mutex mutex_;
    std::vector<HotkeyId> presses_;
};

class InputThreadTest : public ::testing::Test {
  protected:
    // A handler attached to `input`, which keeps it; the pointer stays valid until detach.
    NotingHandler* attachHandler(Win32InputThread& on, platform::HandlerId& id,
                                 std::vector<HotkeyValue> answer = {}) {
        auto made = std::make_unique<NotingHandler>(on.services(), std::move(answer));
        NotingHandler* seen = made.get();
        id = on.attach(std::move(made));
        return seen;
    }
    static HotkeyId registerKey(Win32InputThread& on, platform::HandlerId to, HotkeyValue key) {
        const HotkeyValue keys[] = {key};
        return on.install(to, keys, nullptr)[0];
    }
    HotkeyId registerKey(HotkeyValue key) { return registerKey(input, handler, key); }
    void unregisterKey(HotkeyId id) {
        const HotkeyId ids[] = {id};
        input.uninstall(handler, ids);
    }

    TestWindow& window = TestWindow::focused();
    Win32InputThread input;
    platform::HandlerId handler = platform::kNoHandler;
    NotingHandler* noted = attachHandler(input, handler);
};

// A program of its own, as far as hotkeys go: a thread that registers with the system directly.
class OtherProgram {
  public:
    explicit OtherProgram(UINT virtualKey) {
        thread_ = std::thread([this, virtualKey] {
            registered_ = RegisterHotKey(nullptr, 7, 0, virtualKey) != 0;
            SetEvent(tried_);
            WaitForSingleObject(release_, INFINITE);
            if (registered_) UnregisterHotKey(nullptr, 7);
        });
        WaitForSingleObject(tried_, INFINITE);
    }
    ~OtherProgram() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(tried_);
        CloseHandle(release_);
    }
    bool registered() const { return registered_; }

  private:
    HANDLE tried_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool registered_ = false;
    std::thread thread_;
};

TEST_F(InputThreadTest, TheThreadsEndGivesTheKeysBack) {
    {
        Win32InputThread leaving;
        platform::HandlerId leavingHandler = platform::kNoHandler;
        attachHandler(leaving, leavingHandler);
        ASSERT_GT(registerKey(leaving, leavingHandler, VK_F3), 0);
    }
    EXPECT_TRUE(OtherProgram(VK_F3).registered());
}

TEST_F(InputThreadTest, PostedTasksRunOnTheInputThreadInOrder) {
    std::mutex mutex;
    std::vector<int> order;
    DWORD ranOn = 0;
    for (int i = 0; i < 5; ++i) {
        input.post(handler, [&, i](platform::PressHandler&) {
            std::lock_guard lock(mutex);
            order.push_back(i);
            ranOn = GetCurrentThreadId();
        });
    }
    registerKey(VK_F2);  // returns once the input thread has got this far
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ranOn, input.threadId());
    EXPECT_NE(ranOn, GetCurrentThreadId());
}

// ---------------------------------------------------------------------------------------------
// Key synthesis

struct SynthesisCase {
    const char* name;
    std::vector<HotkeyValue> request;
    std::vector<KeyMessage> expected;
};

class KeySynthesis : public ::testing::TestWithParam<SynthesisCase> {};

TEST_P(KeySynthesis, ReachesTheFocusedWindowInOrderWithScanCodes) {
    TestWindow& window = TestWindow::focused();
    ASSERT_TRUE(window.hasFocus());
    Win32KeySynthesizer synthesizer;
    const SynthesisCase& testCase = GetParam();

    EXPECT_TRUE(synthesizer.sendKeys(testCase.request));
    ASSERT_TRUE(pumpUntil([&] { return window.keys().size() >= testCase.expected.size(); }));
    window.drain();
    EXPECT_EQ(window.keys(), testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, KeySynthesis,
    ::testing::Values(
        SynthesisCase{"Tap", {'A'}, {expectedKey(true, 'A'), expectedKey(false, 'A')}},
        SynthesisCase{"ArrowIsExtended",
                      {VK_RIGHT},
                      {expectedKey(true, VK_RIGHT, true), expectedKey(false, VK_RIGHT, true)}},
        SynthesisCase{"DeleteIsExtended",
                      {VK_DELETE},
                      {expectedKey(true, VK_DELETE, true), expectedKey(false, VK_DELETE, true)}},
        SynthesisCase{"ChordReleasesInReverse",
                      {'Q', 'W', 'E'},
                      {expectedKey(true, 'Q'), expectedKey(true, 'W'), expectedKey(true, 'E'),
                       expectedKey(false, 'E'), expectedKey(false, 'W'), expectedKey(false, 'Q')}},
        SynthesisCase{"ZeroKeyIsSkipped",
                      {'Q', 0, 'W'},
                      {expectedKey(true, 'Q'), expectedKey(true, 'W'), expectedKey(false, 'W'),
                       expectedKey(false, 'Q')}},
        SynthesisCase{"OnlyZeroSendsNothing", {0}, {}},
        // The key's own code, E0 37, not the 54 that Alt+Print Screen sends.
        SynthesisCase{"PrintScreenIsExtended",
                      {VK_SNAPSHOT},
                      {{true, VK_SNAPSHOT, 0x37, true}, {false, VK_SNAPSHOT, 0x37, true}}},
        // As the system reports a pressed Pause; 45 extended would be Num Lock.
        SynthesisCase{"PauseIsNotExtended",
                      {VK_PAUSE},
                      {{true, VK_PAUSE, 0x45, false}, {false, VK_PAUSE, 0x45, false}}}),
    nameOf<SynthesisCase>);

// Keys that lie at the same place on every layout, so that the codes are known whatever layout
// the test machine has; the letters' codes come from the layout.
TEST(ScanCodes, KeysOfTheSamePlaceOnEveryLayoutHaveTheirCodes) {
    struct Case {
        HotkeyValue key;
        ScanCode expected;
    };
    const Case cases[] = {
        {VK_ESCAPE, {0x01, false}},  {VK_RETURN, {0x1C, false}}, {VK_SPACE, {0x39, false}},
        {VK_F1, {0x3B, false}},      {VK_LSHIFT, {0x2A, false}}, {VK_RSHIFT, {0x36, false}},
        {VK_LEFT, {0x4B, true}},     {VK_DELETE, {0x53, true}},  {VK_RCONTROL, {0x1D, true}},
        {VK_RMENU, {0x38, true}},    {VK_DIVIDE, {0x35, true}},  {VK_NUMLOCK, {0x45, true}},
        {VK_SNAPSHOT, {0x37, true}}, {VK_PAUSE, {0x45, false}},
    };
    const HKL layout = foregroundLayout();
    for (const Case& c : cases) {
        const ScanCode code = scanCodeOf(c.key, layout);
        EXPECT_EQ(code.code, c.expected.code) << "key " << c.key;
        EXPECT_EQ(code.extended, c.expected.extended) << "key " << c.key;
    }
}

// ---------------------------------------------------------------------------------------------
// The input thread: what reaches the window, what reaches the handler

class InputThreadPresses : public InputThreadTest {
  protected:
    void SetUp() override { ASSERT_TRUE(window.hasFocus()); }

    // Waits for the release of the marker key, sent or typed after the keys under test.
    void waitForMarker(UINT marker) {
        ASSERT_TRUE(pumpUntil([&] { return window.received(expectedKey(false, marker)); }));
        window.drain();
    }

    Win32KeySynthesizer synthesizer;
    win32test::PhysicalKeyboard keyboard;
};

// Windows drops a low-level hook that answered too late, without a word; the key's system hotkey
// then fires instead. Wine never drops a hook, so the test hands the input thread that hotkey
// message itself.
TEST_F(InputThreadPresses, SystemHotkeyOfAPressTheHookMissedIsStillAPress) {
    const HotkeyId id = registerKey(VK_F11);
    ASSERT_GT(id, 0);
    HWND inputWindow = FindWindowExW(HWND_MESSAGE, nullptr, L"KeymapperInputThreadWindow", nullptr);
    ASSERT_NE(inputWindow, nullptr);

    // The first registration of a thread holds the system's hotkey identifier 1.
    PostMessageW(inputWindow, WM_HOTKEY, 1, MAKELPARAM(0, VK_F11));
    EXPECT_TRUE(pumpUntil([&] { return noted->presses() == std::vector<HotkeyId>{id}; }));

    unregisterKey(id);
    PostMessageW(inputWindow, WM_HOTKEY, 1, MAKELPARAM(0, VK_F11));
    registerKey(VK_F10);  // returns once the input thread has taken the message
    EXPECT_EQ(noted->presses(), std::vector<HotkeyId>{id}) << "an unregistered key is no press";
}

struct MissedKeyDownCase {
    const char* name;
    bool passing;                      // the handler's pause flag
    std::vector<KeyMessage> atWindow;  // what the window gets of the key
    std::size_t presses;
};

class MissedKeyDown : public InputThreadPresses,
                      public ::testing::WithParamInterface<MissedKeyDownCase> {};

// The key-down the system hotkey swallowed is a key-down like any other: a press whose key-up
// is taken too, or one that passes, which the window then gets before the user's key-up.
TEST_P(MissedKeyDown, SystemHotkeyAsksWhetherTheKeyPassesAndPairsItsKeyUp) {
    const HotkeyId id = registerKey('J');
    ASSERT_GT(id, 0);
    noted->passing = GetParam().passing;
    HWND inputWindow = FindWindowExW(HWND_MESSAGE, nullptr, L"KeymapperInputThreadWindow", nullptr);
    ASSERT_NE(inputWindow, nullptr);

    PostMessageW(inputWindow, WM_HOTKEY, 1, MAKELPARAM(0, 'J'));
    registerKey(VK_F10);  // returns once the input thread has taken the message
    INPUT keyUp = win32test::otherProgramKey('J', false);
    ASSERT_EQ(SendInput(1, &keyUp, sizeof(INPUT)), 1u);
    INPUT marker[] = {win32test::otherProgramKey('M', true),
                      win32test::otherProgramKey('M', false)};
    ASSERT_EQ(SendInput(2, marker, sizeof(INPUT)), 2u);
    waitForMarker('M');

    EXPECT_EQ(window.keysOf('J'), GetParam().atWindow);
    EXPECT_EQ(noted->presses().size(), GetParam().presses);
    EXPECT_FALSE(OtherProgram('J').registered()) << "J is held again after its key-up";
}

INSTANTIATE_TEST_SUITE_P(Win32, MissedKeyDown,
                         ::testing::Values(MissedKeyDownCase{"Press", false, {}, 1},
                                           MissedKeyDownCase{
                                               "TypingPause",
                                               true,
                                               {expectedKey(true, 'J'), expectedKey(false, 'J')},
                                               0}),
                         nameOf<MissedKeyDownCase>);

TEST_F(InputThreadPresses, PhysicalPressAfterTheThreadIsGoneReachesTheWindowOnly) {
    REQUIRE_PHYSICAL_KEYBOARD(keyboard);
    // The program's way out: the thread goes with its registrations still held.
    {
        Win32InputThread leaving;
        platform::HandlerId leavingHandler = platform::kNoHandler;
        attachHandler(leaving, leavingHandler);
        ASSERT_GT(registerKey(leaving, leavingHandler, 'C'), 0);
    }
    ASSERT_TRUE(keyboard.startTapping(window.hwnd(), {L"c", L"b"}, kTapping));
    waitForMarker('B');

    EXPECT_EQ(window.keysOf('C'), (std::vector{expectedKey(true, 'C'), expectedKey(false, 'C')}));
}

// Another program's keys: each is a key-down or a key-up.
void injectKey(WORD virtualKey, bool down) {
    INPUT key = win32test::otherProgramKey(virtualKey, down);
    ASSERT_EQ(SendInput(1, &key, sizeof(INPUT)), 1u);
}

// Another program's low-level hook, put in after ours, so that it sees each key first and
// passes it on to ours with CallNextHookEx. It notes, for each of our marked key-downs, whether
// it came while that call was still waiting for our hook's answer to an earlier key.
class OtherProgramsHook {
  public:
    OtherProgramsHook() {
        thread_ = std::thread([this] {
            tHook = this;
            MSG message;
            PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            threadId_ = GetCurrentThreadId();
            hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, &OtherProgramsHook::proc,
                                      GetModuleHandleW(nullptr), 0);
            SetEvent(ready_);
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
        });
        WaitForSingleObject(ready_, INFINITE);
    }
    ~OtherProgramsHook() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        CloseHandle(ready_);
    }
    OtherProgramsHook(const OtherProgramsHook&) = delete;
    OtherProgramsHook& operator=(const OtherProgramsHook&) = delete;

    bool installed() const { return hook_ != nullptr; }
    // Our marked key-downs as this hook saw them: the key, and whether it came inside the hook's
    // CallNextHookEx for another key.
    std::vector<std::pair<UINT, bool>> ourKeyDowns() const {
        std::lock_guard lock(mutex_);
        return ourKeyDowns_;
    }

  private:
    static LRESULT CALLBACK proc(int code, WPARAM message, LPARAM data) {
        OtherProgramsHook* self = tHook;
        const auto& event = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (code != HC_ACTION || self == nullptr)
            return CallNextHookEx(nullptr, code, message, data);
        if (event.dwExtraInfo == kOwnInputMark) {
            if (down) {
                std::lock_guard lock(self->mutex_);
                self->ourKeyDowns_.emplace_back(event.vkCode, self->passingOn_ > 0);
            }
            return CallNextHookEx(nullptr, code, message, data);
        }
        ++self->passingOn_;
        const LRESULT answer = CallNextHookEx(nullptr, code, message, data);
        --self->passingOn_;
        return answer;
    }

    static thread_local OtherProgramsHook* tHook;
    HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD threadId_ = 0;
    HHOOK hook_ = nullptr;
    int passingOn_ = 0;  // on the hook's thread only
    mutable std::mutex mutex_;
    std::vector<std::pair<UINT, bool>> ourKeyDowns_;
    std::thread thread_;
};

thread_local OtherProgramsHook* OtherProgramsHook::tHook = nullptr;

// Every low-level hook of the system runs before SendInput returns; sent from inside our hook,
// the remapped key would make every other program's hook run inside ours, out of the time
// Windows gives ours before it removes it. So our hook answers first and the key goes after.
TEST_F(InputThreadPresses, RemappedKeyGoesOutAfterOurHookHasAnswered) {
    platform::HandlerId remapping = platform::kNoHandler;
    Win32InputThread remapper;
    attachHandler(remapper, remapping, {'C'});
    ASSERT_GT(registerKey(remapper, remapping, 'J'), 0);
    OtherProgramsHook otherHook;
    ASSERT_TRUE(otherHook.installed());

    injectKey('J', true);
    injectKey('J', false);
    injectKey('M', true);
    injectKey('M', false);
    waitForMarker('M');

    EXPECT_EQ(window.keysOf('C'), (std::vector{expectedKey(true, 'C'), expectedKey(false, 'C')}));
    EXPECT_TRUE(window.keysOf('J').empty());
    EXPECT_EQ(otherHook.ourKeyDowns(), (std::vector<std::pair<UINT, bool>>{{'C', false}}))
        << "our C came while the other hook was passing J on to ours";
}

// A system hotkey would swallow a key-down the handler lets pass, so the registration is given
// back to the system while the key goes through, and held again once its key-up has passed.
TEST_F(InputThreadPresses, KeyThatPassesIsHeldAgainAfterItsKeyUp) {
    ASSERT_GT(registerKey('C'), 0);
    noted->passing = true;
    injectKey('C', true);
    injectKey('C', false);
    injectKey('M', true);
    injectKey('M', false);
    waitForMarker('M');

    EXPECT_EQ(window.keysOf('C'), (std::vector{expectedKey(true, 'C'), expectedKey(false, 'C')}));
    EXPECT_TRUE(noted->presses().empty());
    EXPECT_FALSE(OtherProgram('C').registered()) << "C is held again after its key-up";
}

// ---------------------------------------------------------------------------------------------
// Scheduler

TEST(Win32SchedulerTest, DueTasksRunByDeadlineThenBySchedulingOrder) {
    Win32Scheduler scheduler;
    std::vector<std::string> ran;
    const auto start = scheduler.now();
    scheduler.callAt(start + 30ms, [&] { ran.push_back("30ms"); });
    scheduler.callAt(start + 10ms, [&] { ran.push_back("10ms first"); });
    scheduler.callAt(start + 10ms, [&] {
        ran.push_back("10ms second");
        scheduler.callAt(start + 20ms, [&] { ran.push_back("20ms, scheduled by a task"); });
    });
    const auto cancelled = scheduler.callAt(start + 15ms, [&] { ran.push_back("cancelled"); });
    scheduler.callAt(start - 5ms, [&] { ran.push_back("overdue"); });
    scheduler.cancel(cancelled);
    scheduler.cancel(cancelled + 1000);

    ASSERT_TRUE(pumpUntil([&] { return ran.size() >= 5; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"overdue", "10ms first", "10ms second",
                                             "20ms, scheduled by a task", "30ms"}));
}

TEST(Win32SchedulerTest, TaskRunsNoEarlierThanItsDeadline) {
    Win32Scheduler scheduler;
    const auto deadline = scheduler.now() + 25ms;
    platform::MonotonicTime ranAt{};
    bool ran = false;
    scheduler.callAt(deadline, [&] {
        ranAt = scheduler.now();
        ran = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return ran; }));
    EXPECT_GE(ranAt, deadline);
}

TEST(Win32SchedulerTest, TasksKeepRunningInsideANestedMessageLoop) {
    Win32Scheduler scheduler;
    std::vector<std::string> ran;
    bool innerRanInsideLoop = false;
    const auto start = scheduler.now();
    scheduler.callAt(start + 5ms, [&] {
        ran.push_back("opens the loop");
        // A message box would spin a loop like this one until the user answers.
        bool innerDone = false;
        scheduler.callAt(scheduler.now() + 10ms, [&] {
            ran.push_back("inside the loop");
            innerDone = true;
        });
        innerRanInsideLoop = pumpUntil([&] { return innerDone; });
        ran.push_back("loop closed");
    });
    ASSERT_TRUE(pumpUntil([&] { return ran.size() >= 3; }));
    EXPECT_TRUE(innerRanInsideLoop);
    EXPECT_EQ(ran, (std::vector<std::string>{"opens the loop", "inside the loop", "loop closed"}));
}

TEST(Win32SchedulerTest, DestroyingWithPendingTasksRunsNone) {
    bool ran = false;
    {
        Win32Scheduler scheduler;
        scheduler.callAt(scheduler.now() + 1ms, [&] { ran = true; });
    }
    pumpUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
}

// ---------------------------------------------------------------------------------------------
// Files

class ChineseFolder : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.created()); }

    std::string pathOf(const std::wstring& name) const { return toUtf8(folder_.pathOf(name)); }
    std::set<std::wstring> namesInFolder() const { return folder_.names(); }

    const win32test::ScratchFolder folder_{L"键位设置测试"};
    Win32FileSystem files;
};

TEST_F(ChineseFolder, ReplaceCreatesThenOverwritesAndLeavesNoTemporaryFile) {
    const std::string path = pathOf(L"按键.ini");
    EXPECT_FALSE(files.fileExists(path));
    EXPECT_EQ(files.readFile(path), std::nullopt);

    ASSERT_TRUE(files.replaceFile(path, "[UserSetting]\r\nkey1=74\r\n"));
    EXPECT_TRUE(files.fileExists(path));
    EXPECT_EQ(files.readFile(path), "[UserSetting]\r\nkey1=74\r\n");

    const std::string binary("\xD1\xD3\xB3\xD9\0\x01", 6);
    ASSERT_TRUE(files.replaceFile(path, binary));
    EXPECT_EQ(files.readFile(path), binary);
    EXPECT_EQ(namesInFolder(), std::set<std::wstring>{L"按键.ini"});
}

TEST_F(ChineseFolder, ReadOnlyFileIsNotReplacedAndTheFailureNamesIt) {
    const std::string path = pathOf(L"只读.ini");
    ASSERT_TRUE(files.replaceFile(path, "old bytes"));
    ASSERT_TRUE(SetFileAttributesW(toWide(path).c_str(), FILE_ATTRIBUTE_READONLY));

    const Status status = files.replaceFile(path, "new bytes");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.error.find("无法保存文件 " + path + "："), std::string::npos) << status.error;
    EXPECT_EQ(files.readFile(path), "old bytes");
    EXPECT_EQ(namesInFolder(), std::set<std::wstring>{L"只读.ini"});
}

TEST_F(ChineseFolder, FolderIsNeitherAFileNorReadable) {
    const std::string folder = toUtf8(folder_.path());
    EXPECT_FALSE(files.fileExists(folder));
    EXPECT_EQ(files.readFile(folder), std::nullopt);
    const Status status = files.replaceFile(folder + "\\没有这个目录\\x.ini", "bytes");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.error.find("无法保存文件"), std::string::npos);
}

TEST(Win32FileSystemTest, ProgramDirectoryHoldsThisProgram) {
    Win32FileSystem files;
    const std::string directory = files.programDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_NE(directory.back(), '\\');
    EXPECT_TRUE(files.fileExists(directory + files.pathSeparator() + "km_win32_tests.exe"));
}

// ---------------------------------------------------------------------------------------------
// Text

struct CodecCase {
    const char* name;
    std::string utf8;
    std::string gbk;
};

class GbkRoundTrip : public ::testing::TestWithParam<CodecCase> {};

TEST_P(GbkRoundTrip, ConvertsBothWays) {
    Win32TextCodec codec;
    EXPECT_EQ(codec.utf8ToGbk(GetParam().utf8), GetParam().gbk);
    EXPECT_EQ(codec.gbkToUtf8(GetParam().gbk), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Win32, GbkRoundTrip,
                         ::testing::Values(CodecCase{"Empty", "", ""},
                                           CodecCase{"Ascii", "[UserSetting]\r\nkey1=74",
                                                     "[UserSetting]\r\nkey1=74"},
                                           CodecCase{"Delay", "延迟", "\xD1\xD3\xB3\xD9"},
                                           CodecCase{"HotkeySection", "热键1",
                                                     "\xC8\xC8\xBC\xFC"
                                                     "1"}),
                         nameOf<CodecCase>);

struct OneWayCase {
    const char* name;
    std::string input;
    std::string expected;
};

class GbkDamage : public ::testing::TestWithParam<OneWayCase> {};

TEST_P(GbkDamage, BadGbkBecomesReplacementCharacters) {
    EXPECT_EQ(Win32TextCodec().gbkToUtf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, GbkDamage,
    ::testing::Values(OneWayCase{"LoneLeadByteAtEnd", "a\x81", "a\xEF\xBF\xBD"},
                      OneWayCase{"LeadByteBeforeBlank", "\x81 x", "\xEF\xBF\xBD x"},
                      OneWayCase{"ByteFF",
                                 "\xFF"
                                 "1",
                                 "\xEF\xBF\xBD"
                                 "1"},
                      OneWayCase{"DamageBetweenGoodText", "\xD1\xD3\xFF\xB3\xD9",
                                 "延\xEF\xBF\xBD迟"}),
    nameOf<OneWayCase>);

class GbkUnavailable : public ::testing::TestWithParam<OneWayCase> {};

TEST_P(GbkUnavailable, CharacterGbkLacksBecomesQuestionMark) {
    EXPECT_EQ(Win32TextCodec().utf8ToGbk(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Win32, GbkUnavailable,
                         ::testing::Values(OneWayCase{"Hangul", "키1", "?1"},
                                           OneWayCase{"EmojiBecomesOneMark",
                                                      "键\xF0\x9F\x8E\xAE"
                                                      "1",
                                                      "\xBC\xFC?1"}),
                         nameOf<OneWayCase>);

TEST(Win32TextTest, WideRoundTripAndBadUtf8) {
    EXPECT_EQ(toWide("键位 key"), L"键位 key");
    EXPECT_EQ(toUtf8(L"键位 key"), "键位 key");
    EXPECT_EQ(toWide("a\xC3"), L"a\xFFFD");
}

// ---------------------------------------------------------------------------------------------
// Linked pictures

struct PictureCase {
    const char* name;
    int width;
    int height;
};

class LinkedPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LinkedPicture, LoadsWithItsSize) {
    const HBITMAP picture = loadPicture(GetParam().name);
    ASSERT_NE(picture, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(picture, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, GetParam().width);
    EXPECT_EQ(info.bmHeight, GetParam().height);
    DeleteObject(picture);
}

INSTANTIATE_TEST_SUITE_P(Win32, LinkedPicture,
                         ::testing::Values(PictureCase{"tab", 18, 51},
                                           PictureCase{"picture1", 120, 120},
                                           PictureCase{"PICTURE2", 73, 140}),
                         nameOf<PictureCase>);

TEST(LinkedIcon, AppIconLoadsInBothSizesAndUnknownNamesGiveNothing) {
    for (const int size : {16, 32}) {
        const HICON icon = loadIcon("app", size);
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    EXPECT_EQ(loadIcon("tab", 16), nullptr);
    EXPECT_EQ(loadPicture("picture3"), nullptr);
}

}  // namespace
}  // namespace km::win32
