// The Windows services against the real system (Wine in CI): hotkeys, key synthesis, the
// scheduler, files, the GBK codec and the linked pictures.

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/services/Win32FileSystem.h"
#include "platform/win32/services/Win32Hotkeys.h"
#include "platform/win32/services/Win32KeySynthesizer.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "platform/win32/window/Win32Resources.h"
#include "tests/win32/PhysicalKeyboard.h"

namespace km::win32 {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; the loops end as soon as their condition holds.
constexpr DWORD kDeadlineMs = 10000;

// Pumps this thread's messages until `done` holds or the deadline passes; returns `done()`.
bool pumpUntil(const std::function<bool()>& done, DWORD deadlineMs = kDeadlineMs) {
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    while (!done()) {
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

struct KeyMessage {
    bool down = false;
    UINT virtualKey = 0;
    UINT scanCode = 0;
    bool extended = false;
    friend bool operator==(const KeyMessage&, const KeyMessage&) = default;
};

void PrintTo(const KeyMessage& key, std::ostream* out) {
    *out << (key.down ? "down " : "up ") << key.virtualKey << " scan " << key.scanCode
         << (key.extended ? " extended" : "");
}

KeyMessage expectedKey(bool down, UINT virtualKey, bool extended = false) {
    return {down, virtualKey, MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC), extended};
}

// Test names from the cases' own names.
template <class Case>
std::string nameOf(const ::testing::TestParamInfo<Case>& testCase) {
    return testCase.param.name;
}

// A visible top-level window with the keyboard focus that records the keys and hotkey
// notifications it receives.
class TestWindow {
  public:
    explicit TestWindow(bool visible) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &TestWindow::procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KeymapperServicesTestWindow";
        RegisterClassExW(&windowClass);
        handle_ = CreateWindowExW(0, windowClass.lpszClassName, L"services test",
                                  WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 100, 100, 320,
                                  240, nullptr, nullptr, windowClass.hInstance, this);
    }
    ~TestWindow() { DestroyWindow(handle_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Without a window manager Wine waits two seconds whenever a visible window goes, so one
    // window in front serves every test; each test starts with it focused and its lists empty.
    static TestWindow& focused() {
        static TestWindow* const window = new TestWindow(true);
        window->keys_.clear();
        window->notifications_.clear();
        SetForegroundWindow(window->handle_);
        SetFocus(window->handle_);
        window->drain();
        window->keys_.clear();
        window->notifications_.clear();
        return *window;
    }

    HWND hwnd() const { return handle_; }
    NativeHandle native() const { return {reinterpret_cast<std::uintptr_t>(handle_)}; }
    bool hasFocus() const { return GetForegroundWindow() == handle_ && GetFocus() == handle_; }

    const std::vector<KeyMessage>& keys() const { return keys_; }
    const std::vector<HotkeyId>& notifications() const { return notifications_; }
    bool received(const KeyMessage& key) const {
        return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
    }
    std::vector<KeyMessage> keysOf(UINT virtualKey) const {
        std::vector<KeyMessage> found;
        for (const KeyMessage& key : keys_)
            if (key.virtualKey == virtualKey) found.push_back(key);
        return found;
    }
    // Anything already posted by the time the marker arrives is in the lists by then.
    void drain() {
        pumpUntil([] { return false; }, 0);
    }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) self->record(message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void record(UINT message, WPARAM wParam, LPARAM lParam) {
        const auto bits = static_cast<std::uintptr_t>(lParam);
        if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
            message == WM_SYSKEYUP) {
            keys_.push_back({message == WM_KEYDOWN || message == WM_SYSKEYDOWN,
                             static_cast<UINT>(wParam), static_cast<UINT>((bits >> 16) & 0xFF),
                             ((bits >> 24) & 1) != 0});
        } else if (message == kHotkeyNotifyMessage) {
            notifications_.push_back(static_cast<HotkeyId>(wParam));
        }
    }

    HWND handle_ = nullptr;
    std::vector<KeyMessage> keys_;
    std::vector<HotkeyId> notifications_;
};

// xdotool's keystrokes into the test window, close together.
constexpr win32test::PhysicalKeyboard::Pacing kTapping{.settleMs = 0, .keyDelayMs = 30};

#define REQUIRE_PHYSICAL_KEYBOARD(keyboard) \
    if (!(keyboard).available()) GTEST_SKIP() << "KM_XDOTOOL is not set: no physical keys"

// ---------------------------------------------------------------------------------------------
// Hotkey registration

class HotkeyRegistration : public ::testing::Test {
  protected:
    TestWindow& window = TestWindow::focused();
    Win32Hotkeys hotkeys;
};

TEST_F(HotkeyRegistration, KeyZeroRegistersNothing) {
    EXPECT_EQ(hotkeys.registerHotkey(window.native(), window.native(), 0, 0), kNoHotkeyId);
}

TEST_F(HotkeyRegistration, IdsArePositiveAndNeverReusedAndAKeyIsHeldOnce) {
    const HotkeyId first = hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F9);
    ASSERT_GT(first, 0);
    EXPECT_EQ(hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F9), kNoHotkeyId);
    EXPECT_EQ(hotkeys.registerHotkey({}, window.native(), 0, VK_F9), kNoHotkeyId)
        << "another owner may not take it either";
    Win32Hotkeys secondService;
    EXPECT_EQ(secondService.registerHotkey(window.native(), window.native(), 0, VK_F9),
              kNoHotkeyId);

    const HotkeyId other = hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F8);
    EXPECT_GT(other, 0);
    EXPECT_NE(other, first);

    hotkeys.unregisterHotkey(window.native(), first);
    const HotkeyId again = hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F9);
    EXPECT_GT(again, 0);
    EXPECT_NE(again, first);
    EXPECT_NE(again, other);
}

TEST_F(HotkeyRegistration, KeyTakenByAnotherProgramFails) {
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool otherRegistered = false;
    std::thread otherProgram([&] {
        otherRegistered = RegisterHotKey(nullptr, 7, 0, VK_F7) != 0;
        SetEvent(taken);
        WaitForSingleObject(release, INFINITE);
        if (otherRegistered) UnregisterHotKey(nullptr, 7);
    });
    WaitForSingleObject(taken, INFINITE);
    ASSERT_TRUE(otherRegistered);

    EXPECT_EQ(hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F7), kNoHotkeyId);

    SetEvent(release);
    otherProgram.join();
    EXPECT_GT(hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F7), 0)
        << "free again once the other program let go";
    CloseHandle(taken);
    CloseHandle(release);
}

TEST_F(HotkeyRegistration, UnregisteringUnknownIdsLeavesTheRegistrationAlone) {
    const HotkeyId id = hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F6);
    ASSERT_GT(id, 0);
    TestWindow otherOwner(false);
    hotkeys.unregisterHotkey(window.native(), kNoHotkeyId);
    hotkeys.unregisterHotkey(window.native(), id + 1000);
    hotkeys.unregisterHotkey(otherOwner.native(), id);
    EXPECT_EQ(hotkeys.registerHotkey(window.native(), window.native(), 0, VK_F6), kNoHotkeyId)
        << "F6 must still be held";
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
        SynthesisCase{"OnlyZeroSendsNothing", {0}, {}}),
    nameOf<SynthesisCase>);

// ---------------------------------------------------------------------------------------------
// Hotkeys and synthesis together: what reaches the window, what reaches the receiver

class HotkeyPresses : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(window.hasFocus()); }

    // Waits for the release of the marker key, sent or typed after the keys under test.
    void waitForMarker(UINT marker) {
        ASSERT_TRUE(pumpUntil([&] { return window.received(expectedKey(false, marker)); }));
        window.drain();
    }

    TestWindow& window = TestWindow::focused();
    Win32Hotkeys hotkeys;
    Win32KeySynthesizer synthesizer;
    win32test::PhysicalKeyboard keyboard;
};

TEST_F(HotkeyPresses, SynthesisedRegisteredKeyReachesTheWindowAndNeverNotifies) {
    const HotkeyId id = hotkeys.registerHotkey(window.native(), window.native(), 0, 'C');
    ASSERT_GT(id, 0);
    const std::array<HotkeyValue, 1> tapC{'C'};
    const std::array<HotkeyValue, 1> marker{'M'};
    EXPECT_TRUE(synthesizer.sendKeys(tapC));
    EXPECT_TRUE(synthesizer.sendKeys(marker));
    waitForMarker('M');

    EXPECT_EQ(window.keysOf('C'), (std::vector{expectedKey(true, 'C'), expectedKey(false, 'C')}));
    EXPECT_TRUE(window.notifications().empty());
}

TEST_F(HotkeyPresses, PhysicalPressNotifiesOnceAndIsSwallowed) {
    REQUIRE_PHYSICAL_KEYBOARD(keyboard);
    const HotkeyId id = hotkeys.registerHotkey(window.native(), window.native(), 0, 'C');
    ASSERT_GT(id, 0);
    ASSERT_TRUE(keyboard.startTapping(window.hwnd(), {L"c", L"b"}, kTapping));
    waitForMarker('B');

    EXPECT_EQ(window.notifications(), std::vector<HotkeyId>{id});
    EXPECT_TRUE(window.keysOf('C').empty()) << "neither the press nor the release gets through";
}

TEST_F(HotkeyPresses, PhysicalPressAfterUnregisterReachesTheWindowOnly) {
    REQUIRE_PHYSICAL_KEYBOARD(keyboard);
    const HotkeyId id = hotkeys.registerHotkey(window.native(), window.native(), 0, 'C');
    ASSERT_GT(id, 0);
    hotkeys.unregisterHotkey(window.native(), id);
    ASSERT_TRUE(keyboard.startTapping(window.hwnd(), {L"c", L"b"}, kTapping));
    waitForMarker('B');

    EXPECT_TRUE(window.notifications().empty());
    EXPECT_EQ(window.keysOf('C'), (std::vector{expectedKey(true, 'C'), expectedKey(false, 'C')}));
}

TEST_F(HotkeyPresses, PhysicalPressAfterTheServiceIsGoneReachesTheWindowOnly) {
    REQUIRE_PHYSICAL_KEYBOARD(keyboard);
    // The program's way out: the service goes with its registrations still held.
    {
        Win32Hotkeys leaving;
        ASSERT_GT(leaving.registerHotkey(window.native(), window.native(), 0, 'C'), 0);
    }
    ASSERT_TRUE(keyboard.startTapping(window.hwnd(), {L"c", L"b"}, kTapping));
    waitForMarker('B');

    EXPECT_TRUE(window.notifications().empty());
    EXPECT_EQ(window.keysOf('C'), (std::vector{expectedKey(true, 'C'), expectedKey(false, 'C')}));
}

TEST_F(HotkeyPresses, PhysicalPressWhileTheGameKeyIsSentGoesToTheRightPlaces) {
    REQUIRE_PHYSICAL_KEYBOARD(keyboard);
    // "attack" on J sends C: the press of J notifies, the C that answers it arrives once.
    const HotkeyId j = hotkeys.registerHotkey(window.native(), window.native(), 0, 'J');
    const HotkeyId c = hotkeys.registerHotkey(window.native(), window.native(), 0, 'C');
    ASSERT_GT(j, 0);
    ASSERT_GT(c, 0);
    ASSERT_TRUE(keyboard.startTapping(window.hwnd(), {L"j", L"b"}, kTapping));
    waitForMarker('B');
    const std::array<HotkeyValue, 1> tapC{'C'};
    const std::array<HotkeyValue, 1> marker{'M'};
    EXPECT_TRUE(synthesizer.sendKeys(tapC));
    EXPECT_TRUE(synthesizer.sendKeys(marker));
    waitForMarker('M');

    EXPECT_EQ(window.notifications(), std::vector<HotkeyId>{j});
    EXPECT_TRUE(window.keysOf('J').empty());
    EXPECT_EQ(window.keysOf('C'), (std::vector{expectedKey(true, 'C'), expectedKey(false, 'C')}));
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
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        ASSERT_GT(length, 0u);
        folder_ =
            std::wstring(temp, length) + L"键位设置测试-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        for (const std::wstring& name : namesInFolder()) {
            const std::wstring path = folder_ + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(folder_.c_str());
    }

    std::string pathOf(const std::wstring& name) const { return toUtf8(folder_ + L"\\" + name); }

    std::vector<std::wstring> namesInFolder() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    std::wstring folder_;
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
    EXPECT_EQ(namesInFolder(), std::vector<std::wstring>{L"按键.ini"});
}

TEST_F(ChineseFolder, ReadOnlyFileIsNotReplacedAndTheFailureNamesIt) {
    const std::string path = pathOf(L"只读.ini");
    ASSERT_TRUE(files.replaceFile(path, "old bytes"));
    ASSERT_TRUE(SetFileAttributesW(toWide(path).c_str(), FILE_ATTRIBUTE_READONLY));

    const Status status = files.replaceFile(path, "new bytes");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.error.find("无法保存文件 " + path + "："), std::string::npos) << status.error;
    EXPECT_EQ(files.readFile(path), "old bytes");
    EXPECT_EQ(namesInFolder(), std::vector<std::wstring>{L"只读.ini"});
}

TEST_F(ChineseFolder, FolderIsNeitherAFileNorReadable) {
    const std::string folder = toUtf8(folder_);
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
