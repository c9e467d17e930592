// The input thread contract over the Windows backend, under Wine: the user's keys are typed at
// the X server by xdotool (Wine takes them for physical keys), another program's keys come from
// SendInput without our mark, another program takes a key with RegisterHotKey on a thread of its
// own, and a window of the test's in front notes what reaches it.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/services/Win32InputThread.h"
#include "tests/contract/InputContract.h"
#include "tests/win32/KeyWindow.h"
#include "tests/win32/MessagePump.h"
#include "tests/win32/OtherProgramKey.h"
#include "tests/win32/PhysicalKeyboard.h"

namespace km::contract {
namespace {

using win32test::pumpUntil;

// Typed after each of the user's keys and sent after everything else to see it through; the
// suite never types it, and received() leaves it out.
constexpr UINT kMarker = 'B';

// A program of its own, as far as hotkeys go: a thread that registers with the system directly.
class OtherProgram {
  public:
    explicit OtherProgram(HotkeyValue key) {
        thread_ = std::thread([this, key] {
            registered_ = RegisterHotKey(nullptr, 7, 0, static_cast<UINT>(key)) != 0;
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
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool registered() const { return registered_; }

  private:
    HANDLE tried_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool registered_ = false;
    std::thread thread_;
};

// The window in front. Without a window manager Wine waits two seconds whenever a visible
// window goes, so one window serves every test; each rig brings it to the front and empties it.
win32test::KeyWindow& frontWindow() {
    static win32test::KeyWindow* const window = new win32test::KeyWindow(L"input contract", true);
    return *window;
}

// Another program's window: Wine's notepad, in a process of its own, whose text shows the keys
// that went down in it. One serves every test, as the front window does; it goes with the
// test program.
class OtherProgramWindow {
  public:
    static OtherProgramWindow& get() {
        static OtherProgramWindow window;
        return window;
    }
    ~OtherProgramWindow() {
        if (process_.hProcess == nullptr) return;
        TerminateProcess(process_.hProcess, 0);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    HWND window() const { return window_; }
    bool open() const { return edit_ != nullptr; }
    void clear() const {
        SendMessageTimeoutW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_BLOCK, 2000,
                            nullptr);
    }
    std::wstring text() const {
        wchar_t buffer[512] = {};
        SendMessageTimeoutW(edit_, WM_GETTEXT, 511, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK,
                            2000, nullptr);
        return buffer;
    }

  private:
    OtherProgramWindow() {
        wchar_t commandLine[] = L"notepad.exe";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process_))
            return;
        WaitForInputIdle(process_.hProcess, 10000);
        pumpUntil([&] {
            EnumWindows(&OtherProgramWindow::found, reinterpret_cast<LPARAM>(this));
            return window_ != nullptr;
        });
        if (window_ == nullptr) return;
        // Beside the front window, whose middle the pointer goes to for xdotool's keys.
        MoveWindow(window_, 480, 100, 320, 240, TRUE);
        edit_ = FindWindowExW(window_, nullptr, L"Edit", nullptr);
    }
    static BOOL CALLBACK found(HWND window, LPARAM self) {
        auto* other = reinterpret_cast<OtherProgramWindow*>(self);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != other->process_.dwProcessId || !IsWindowVisible(window)) return TRUE;
        other->window_ = window;
        return FALSE;
    }

    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
};

// The key a window message names, with the side of a Shift or Control key.
HotkeyValue sidedKey(const win32test::KeyMessage& message) {
    if (message.virtualKey == VK_SHIFT)
        return message.scanCode == MapVirtualKeyW(VK_RSHIFT, MAPVK_VK_TO_VSC) ? VK_RSHIFT
                                                                              : VK_LSHIFT;
    if (message.virtualKey == VK_CONTROL) return message.extended ? VK_RCONTROL : VK_LCONTROL;
    return static_cast<HotkeyValue>(message.virtualKey);
}

class Win32Rig {
  public:
    static constexpr const char* kAnotherCopyHoldsNoKeys = nullptr;

    Win32Rig() : window_(frontWindow()) {
        SetForegroundWindow(window_.hwnd());
        SetFocus(window_.hwnd());
        pumpUntil([&] {
            return GetForegroundWindow() == window_.hwnd() && GetFocus() == window_.hwnd();
        });
        pumpUntil([] { return false; }, 0);
        window_.clear();
    }
    ~Win32Rig() {
        // No key stays down for the next test.
        for (const auto& [key, source] : down_) {
            if (source == Source::Xdotool) {
                keyboard_.start(window_.hwnd(), L"keyup " + win32test::xKeyName(key));
            } else {
                otherProgramKey(key, false);
            }
        }
        pumpUntil([] { return false; }, down_.empty() ? 0 : 200);
    }

    platform::InputThread& input() { return input_; }
    platform::InputThread& anotherCopy() {
        if (!copy_) copy_ = std::make_unique<win32::Win32InputThread>();
        return *copy_;
    }

    // xdotool's key, then a tap of the marker in the same run; once the marker has reached the
    // window, the key has been through every hook and the system. Two kinds of key xdotool
    // cannot type: a key-down of a key that is down (X drops it, where Windows would repeat the
    // key), and a right-hand Shift or Control (xdotool presses the left one with it). Those come
    // from SendInput without our mark, which the hook takes as it takes the keyboard's keys.
    void userKey(HotkeyValue key, bool down) {
        const auto found = down_.find(key);
        const bool repeat = down && found != down_.end();
        const bool injected = repeat || key == VK_RSHIFT || key == VK_RCONTROL ||
                              (found != down_.end() && found->second == Source::Injected);
        if (injected) {
            otherProgramKey(key, down);
        } else {
            typeAtTheServer(key, down);
        }
        if (!down) {
            down_.erase(key);
        } else if (!repeat) {
            down_[key] = injected ? Source::Injected : Source::Xdotool;
        }
    }
    void otherProgramKey(HotkeyValue key, bool down) {
        INPUT event = win32test::otherProgramKey(static_cast<WORD>(key), down);
        if (key == VK_RCONTROL) event.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        ASSERT_EQ(SendInput(1, &event, sizeof(INPUT)), 1u);
    }

    bool otherProgramTakes(HotkeyValue key) {
        auto other = std::make_unique<OtherProgram>(key);
        if (!other->registered()) return false;
        others_[key] = std::move(other);
        return true;
    }
    void otherProgramLetsGo(HotkeyValue key) { others_.erase(key); }

    std::vector<SeenKey> received() {
        std::vector<SeenKey> seen;
        for (const win32test::KeyMessage& message : window_.keys())
            if (message.virtualKey != kMarker) seen.push_back({sidedKey(message), message.down});
        return seen;
    }

    // The input threads' requests so far have run (and with them their SendInput calls) once a
    // call to each returns; the marker sent after that reaches the window after all of it.
    void settle() {
        input_.uninstall(platform::kNoHandler, {});
        if (copy_) copy_->uninstall(platform::kNoHandler, {});
        const std::size_t markers = markersSeen();
        otherProgramKey(kMarker, true);
        otherProgramKey(kMarker, false);
        EXPECT_TRUE(pumpUntil([&] { return markersSeen() > markers; }));
    }
    void letTimePass(std::chrono::milliseconds duration) {
        pumpUntil([] { return false; }, static_cast<DWORD>(duration.count()));
    }

    std::string bringOurWindowToFront() { return bringToFront(window_.hwnd()); }
    std::string bringAnotherProgramToFront() {
        OtherProgramWindow& other = OtherProgramWindow::get();
        if (!other.open()) return "Wine's notepad, another program's window, did not open";
        if (!otherProgramUsed_) other.clear();
        otherProgramUsed_ = true;
        return bringToFront(other.window());
    }
    std::vector<HotkeyValue> keyDownsInOurWindow() {
        std::vector<HotkeyValue> downs;
        for (const win32test::KeyMessage& message : window_.keys())
            if (message.down && message.virtualKey != kMarker)
                downs.push_back(static_cast<HotkeyValue>(message.virtualKey));
        return downs;
    }
    // Notepad's text: letters as the keys' values.
    std::vector<HotkeyValue> keyDownsInAnotherProgram() {
        std::vector<HotkeyValue> downs;
        if (!otherProgramUsed_) return downs;
        for (wchar_t letter : OtherProgramWindow::get().text())
            if (towupper(letter) != kMarker)
                downs.push_back(static_cast<HotkeyValue>(towupper(letter)));
        return downs;
    }

    // Wine never refuses SendInput, so the thread under test is given one that refuses as
    // Windows does under UIPI or another program's BlockInput: it inserts nothing.
    std::string failSends() {
        *refusing_ = true;
        return {};
    }

  private:
    enum class Source { Xdotool, Injected };

    std::string bringToFront(HWND window) {
        front_ = window;
        SetForegroundWindow(window);
        if (!pumpUntil([&] { return GetForegroundWindow() == window; }))
            return "Wine did not bring the window to the front";
        // The input threads hear of it by a posted event; a request to each comes after it.
        settle();
        return {};
    }

    void typeAtTheServer(HotkeyValue key, bool down) {
        if (!keyboard_.available()) {
            ADD_FAILURE() << "KM_XDOTOOL is not set: no physical keys";
            return;
        }
        const std::size_t markers = markersSeen();
        const std::wstring name = win32test::xKeyName(key);
        ASSERT_TRUE(keyboard_.start(front_, (down ? L"keydown " : L"keyup ") + name + L" key b"));
        ASSERT_TRUE(pumpUntil([&] { return markersSeen() > markers; }));
    }
    // In whichever window is in front: ours, or notepad's text.
    std::size_t markersSeen() const {
        const auto inOurs = static_cast<std::size_t>(std::count_if(
            window_.keys().begin(), window_.keys().end(), [](const win32test::KeyMessage& message) {
                return message.virtualKey == kMarker && !message.down;
            }));
        if (!otherProgramUsed_) return inOurs;
        const std::wstring text = OtherProgramWindow::get().text();
        return inOurs +
               static_cast<std::size_t>(std::count_if(
                   text.begin(), text.end(), [](wchar_t c) { return towupper(c) == kMarker; }));
    }

    win32test::KeyWindow& window_;
    win32test::PhysicalKeyboard keyboard_;
    std::shared_ptr<std::atomic<bool>> refusing_ = std::make_shared<std::atomic<bool>>(false);
    win32::Win32InputThread input_{[refusing = refusing_](std::span<INPUT> events) -> UINT {
        return *refusing ? 0 : win32::insertWithSendInput(events);
    }};
    std::unique_ptr<win32::Win32InputThread> copy_;
    std::map<HotkeyValue, std::unique_ptr<OtherProgram>> others_;
    std::map<HotkeyValue, Source> down_;  // and where they went down
    bool otherProgramUsed_ = false;
    HWND front_ = window_.hwnd();  // where xdotool's pointer goes
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, InputContract, Win32Rig);

}  // namespace
}  // namespace km::contract
