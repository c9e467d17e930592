#include "platform/win32/services/Win32InputThread.h"

#include <set>

#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KeymapperInputThreadWindow";
constexpr UINT kRunRequestsMessage = WM_APP + 41;
// The system's hotkey identifiers of an application lie below this.
constexpr int kSystemIdLimit = 0xC000;

// The low-level hook calls a plain function; it finds its input thread here.
thread_local Win32InputThread* tInputThread = nullptr;

bool isDown(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// Every modifier held now, as the system's hotkeys count them. In the hook the state is that
// of the events before this one (the system updates it after the hooks), which is what a
// press is matched against.
platform::ModifierSet heldModifiers() {
    platform::ModifierSet held = platform::kNoModifiers;
    if (isDown(VK_SHIFT)) held |= platform::kModShift;
    if (isDown(VK_CONTROL)) held |= platform::kModControl;
    if (isDown(VK_MENU)) held |= platform::kModAlt;
    if (isDown(VK_LWIN) || isDown(VK_RWIN)) held |= platform::kModWin;
    return held;
}

// A window of this process; none (activation is moving between windows) is not ours, so that a
// key-down then reaches whichever program gets it rather than a sequence of ours.
bool isOurWindow(HWND window) {
    DWORD process = 0;
    return window != nullptr && GetWindowThreadProcessId(window, &process) != 0 &&
           process == GetCurrentProcessId();
}

}  // namespace

Win32InputThread::Win32InputThread(InputInserter insert)
    : InputThreadCore(platform::LendingRules{.lendWhilePassing = true},
                      platform::PressTiming::AfterTheEvent),
      synthesizer_(std::move(insert)) {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(startMutex_);
    started_.wait(lock, [this] { return setUpDone_; });
}

Win32InputThread::~Win32InputThread() {
    shutDown();
    if (running()) post([] { PostQuitMessage(0); });
    thread_.join();
}

void Win32InputThread::run() {
    const bool up = setUp();
    {
        std::lock_guard lock(startMutex_);
        setUpDone_ = true;
    }
    started_.notify_all();
    if (!up) return;

    // The hook runs inside the wait and the peeks; each press it took is answered once they
    // return, when the system has the hook's verdict.
    const HANDLE timer = scheduler_.timer();
    for (;;) {
        inLoopWait_ = true;
        const DWORD woke = MsgWaitForMultipleObjectsEx(timer != nullptr ? 1 : 0, &timer, INFINITE,
                                                       QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        inLoopWait_ = false;
        runTakenPresses();
        if (woke == WAIT_OBJECT_0 && timer != nullptr) {
            // The foreground event is posted, and may come after the step (under Wine it never
            // comes): the foreground is asked before the step goes out.
            beforeDueSteps();
            scheduler_.runDueTasks();
        }
        MSG message;
        bool quit = false;
        for (;;) {
            inLoopWait_ = true;
            const bool got = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0;
            inLoopWait_ = false;
            runTakenPresses();
            if (!got) break;
            if (message.message == WM_QUIT) {
                quit = true;
                break;
            }
            DispatchMessageW(&message);
        }
        if (quit) break;
    }
    // Whatever ended the loop, a request made from now on must not wait for it.
    inputThreadEnded();
    tearDown();
}

bool Win32InputThread::setUp() {
    threadId_ = GetCurrentThreadId();
    tInputThread = this;
    // A press must be answered before anything else the machine does; this thread runs
    // nothing heavy, so it may go first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
    registerWindowClass(
        {.name = kWindowClass, .procedure = &Win32InputThread::windowProc, .cursor = nullptr});
    HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (window == nullptr) return false;
    installHook();
    if (hook_ == nullptr) {
        DestroyWindow(window);
        return false;
    }
    window_ = window;
    // Out of context: the system posts the events to this thread's queue, so they arrive
    // between key events, never inside the keyboard hook. The foreground may have changed
    // before an event arrives; the hook asks at each key-down that depends on it.
    foregroundHook_ =
        SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                        &Win32InputThread::foregroundEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
    foregroundChanged(isOurWindow(GetForegroundWindow()));
    return true;
}

// The core has detached every handler by now (their destructors cancel their steps) and given
// every key back; what is left are the system's resources.
void Win32InputThread::tearDown() {
    scheduler_.clear();
    if (foregroundHook_ != nullptr) UnhookWinEvent(foregroundHook_);
    foregroundHook_ = nullptr;
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    DestroyWindow(window_);
    tInputThread = nullptr;
}

void Win32InputThread::installHook() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, &Win32InputThread::keyboardHook,
                              GetModuleHandleW(nullptr), 0);
}

void Win32InputThread::wake() {
    PostMessageW(window_, kRunRequestsMessage, 0, 0);
}

int Win32InputThread::freeSystemId() const {
    std::set<int> used;
    for (const auto& [id, systemId] : systemIds_) used.insert(systemId);
    int candidate = 1;
    while (used.contains(candidate)) ++candidate;
    return candidate < kSystemIdLimit ? candidate : 0;
}

// Fails for a key that this program or any other holds already.
bool Win32InputThread::holdKey(HotkeyId id, platform::ModifierSet modifiers, HotkeyValue key) {
    const int systemId = freeSystemId();
    if (systemId == 0 || !RegisterHotKey(window_, systemId, modifiers, static_cast<UINT>(key)))
        return false;
    systemIds_[id] = systemId;
    return true;
}

void Win32InputThread::releaseKey(HotkeyId id) {
    const auto found = systemIds_.find(id);
    if (found == systemIds_.end()) return;
    UnregisterHotKey(window_, found->second);
    systemIds_.erase(found);
}

// The key-ups of our keys come back through the hook only when the system took every event;
// when it took fewer (or none: another program's BlockInput, a desktop we may not type into),
// what was lent is taken back at once.
platform::SentKeys Win32InputThread::sendToSystem(std::span<const HotkeyValue> keys) {
    const bool sent = synthesizer_.sendKeys(keys);
    return {.allSent = sent, .keyUpsComeBack = sent};
}

bool Win32InputThread::onKeyEvent(WPARAM message, const KBDLLHOOKSTRUCT& event) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const auto key = static_cast<HotkeyValue>(event.vkCode);
    if (event.dwExtraInfo == kOwnInputMark) {
        if (down) {
            ownKeyDown(key);
        } else {
            ownKeyUp(key);
        }
        return false;
    }
    if (!down) return keyUp(key) == Verdict::Take;
    // Asking the system costs time on every key of the session; a key no registration names
    // passes whatever is held.
    const platform::ModifierSet held = couldBePress(key) ? heldModifiers() : platform::kNoModifiers;
    if (keyDown(key, held) == Verdict::Pass) return false;
    // A hook called from somewhere other than the loop's own wait (a call that waits for
    // another thread's answer) must still find the press answered soon: the loop wakes.
    if (!inLoopWait_) wake();
    return true;
}

// The hook did not take this press: Windows dropped it after a late answer, or the press came
// by a way the hook does not see. Answer it, and put the hook back.
void Win32InputThread::onSystemHotkey(int systemId) {
    for (const auto& [id, held] : systemIds_) {
        if (held != systemId) continue;
        systemHotkey(id);
        installHook();
        return;
    }
}

LRESULT CALLBACK Win32InputThread::keyboardHook(int code, WPARAM message, LPARAM data) {
    Win32InputThread* self = tInputThread;
    if (code == HC_ACTION && self != nullptr &&
        self->onKeyEvent(message, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data)))
        return 1;
    return CallNextHookEx(nullptr, code, message, data);
}

bool Win32InputThread::ourWindowInFront() const {
    return isOurWindow(GetForegroundWindow());
}

void CALLBACK Win32InputThread::foregroundEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG,
                                                DWORD, DWORD) {
    Win32InputThread* self = tInputThread;
    if (self != nullptr && event == EVENT_SYSTEM_FOREGROUND)
        self->foregroundChanged(isOurWindow(window));
}

LRESULT CALLBACK Win32InputThread::windowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (auto* self =
                   reinterpret_cast<Win32InputThread*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        if (message == kRunRequestsMessage) {
            self->runRequests();
            return 0;
        }
        if (message == WM_HOTKEY) {
            self->onSystemHotkey(static_cast<int>(wParam));
            return 0;
        }
        if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace km::win32
