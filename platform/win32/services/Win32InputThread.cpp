#include "platform/win32/services/Win32InputThread.h"

#include <future>
#include <vector>

#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KeymapperInputThreadWindow";
constexpr UINT kRunRequestsMessage = WM_APP + 41;
// How long before a step's moment the timer wakes the input thread.
constexpr platform::MonotonicTime kSpinAhead = std::chrono::microseconds{1500};
// The system's hotkey identifiers of an application lie below this.
constexpr int kSystemIdLimit = 0xC000;

// Identifiers are unique across every input thread of the run, so a stale one never matches.
HotkeyId gLastId = 0;
// The low-level hook calls a plain function; it finds its input thread here.
thread_local Win32InputThread* tInputThread = nullptr;

bool isDown(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// The generic modifier a key stands for, 0 for the other keys.
platform::ModifierSet modifierOf(DWORD virtualKey) {
    switch (virtualKey) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
            return MOD_SHIFT;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            return MOD_CONTROL;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            return MOD_ALT;
        case VK_LWIN:
        case VK_RWIN:
            return MOD_WIN;
        default:
            return 0;
    }
}

// The modifiers held besides the key itself: like the system's hotkeys, a bare registration
// does not fire while Ctrl, Alt, Shift or Windows is held, but a modifier may be the hotkey.
platform::ModifierSet heldModifiersBesides(DWORD virtualKey) {
    platform::ModifierSet held = 0;
    if (isDown(VK_SHIFT)) held |= MOD_SHIFT;
    if (isDown(VK_CONTROL)) held |= MOD_CONTROL;
    if (isDown(VK_MENU)) held |= MOD_ALT;
    if (isDown(VK_LWIN) || isDown(VK_RWIN)) held |= MOD_WIN;
    return held & ~modifierOf(virtualKey);
}

// The hook reports left and right modifier keys; a registration may name the generic one.
bool sameKey(HotkeyValue registered, DWORD pressed) {
    if (registered == static_cast<HotkeyValue>(pressed)) return true;
    switch (registered) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
            return modifierOf(pressed) == modifierOf(static_cast<DWORD>(registered));
        default:
            return false;
    }
}

}  // namespace

platform::MonotonicTime InputThreadScheduler::now() const {
    return performanceNow();
}

platform::TimerId InputThreadScheduler::callAt(platform::MonotonicTime when,
                                               std::function<void()> task) {
    const auto earliest = tasks_.nextDue();
    const platform::TimerId id = tasks_.add(when, std::move(task));
    if (!earliest || when < *earliest) arm();
    return id;
}

void InputThreadScheduler::cancel(platform::TimerId id) {
    tasks_.cancel(id);
}

// Runs what is due, earliest first; a task may schedule or cancel others. The timer wakes the
// thread kSpinAhead early, and the last stretch is waited out here, looking at the thread's
// queue meanwhile so that a press still gets its answer at once: a waitable timer is late by
// up to a millisecond or more, a step must not be.
void InputThreadScheduler::runDueTasks() {
    for (;;) {
        const auto next = tasks_.nextDue();
        if (!next || *next - now() > kSpinAhead) break;
        MSG message;
        while (now() < *next)
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        const platform::MonotonicTime horizon = now();
        while (auto due = tasks_.takeDue(horizon)) due->task();
    }
    arm();
}

// A moment already past signals the timer at once, so the loop wakes and runs it.
void InputThreadScheduler::arm() {
    if (timer_.get() == nullptr) return;
    const auto next = tasks_.nextDue();
    if (!next) {
        CancelWaitableTimer(timer_.get());
        return;
    }
    const long long wait = std::max<long long>(0, (*next - now() - kSpinAhead).count());
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = -((wait + 99) / 100);  // relative, in 100 ns steps, rounded up
    if (dueTime.QuadPart == 0) dueTime.QuadPart = -1;
    SetWaitableTimer(timer_.get(), &dueTime, 0, nullptr, nullptr, FALSE);
}

bool Win32InputThread::LendingKeys::sendKeys(std::span<const HotkeyValue> keys) {
    for (HotkeyValue key : keys) owner_.lend(key);
    return owner_.synthesizer_.sendKeys(keys);
}

Win32InputThread::Win32InputThread() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    started_.wait(lock, [this] { return setUpDone_; });
}

Win32InputThread::~Win32InputThread() {
    if (!thread_.joinable()) return;
    if (window_ != nullptr) {
        enqueue([this] { PostQuitMessage(0); });
    } else {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    }
    thread_.join();
}

void Win32InputThread::run() {
    const bool up = setUp();
    {
        std::lock_guard lock(mutex_);
        setUpDone_ = true;
    }
    started_.notify_all();
    if (!up) return;

    const HANDLE timer = scheduler_.timer();
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjectsEx(timer != nullptr ? 1 : 0, &timer, INFINITE,
                                                       QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 && timer != nullptr) scheduler_.runDueTasks();
        MSG message;
        bool quit = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                break;
            }
            DispatchMessageW(&message);
        }
        if (quit) break;
    }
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
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    installHook();
    if (hook_ != nullptr) return true;
    DestroyWindow(window_);
    window_ = nullptr;
    return false;
}

// Handlers go first: their destructors cancel their steps; then the keys and the hook.
void Win32InputThread::tearDown() {
    while (!handlers_.empty()) doDetach(handlers_.begin()->first);
    scheduler_.clear();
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

void Win32InputThread::enqueue(std::function<void()> request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    PostMessageW(window_, kRunRequestsMessage, 0, 0);
}

// Requests run in the order they were made; the user-interface thread waits only for those
// whose answer it needs, and the input thread never waits for it.
void Win32InputThread::call(std::function<void()> request) {
    if (window_ == nullptr) return;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    enqueue([&request, &done] {
        request();
        done.set_value();
    });
    finished.wait();
}

void Win32InputThread::runRequests() {
    for (;;) {
        std::function<void()> request;
        {
            std::lock_guard lock(mutex_);
            if (requests_.empty()) return;
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        request();
    }
}

platform::HandlerId Win32InputThread::attach(std::unique_ptr<platform::PressHandler> handler) {
    platform::HandlerId id = platform::kNoHandler;
    call([&] {
        id = ++lastHandler_;
        handlers_.emplace(id, std::move(handler));
    });
    return id;
}

HotkeyId Win32InputThread::registerHotkey(platform::HandlerId handler,
                                          platform::ModifierSet modifiers, HotkeyValue key) {
    HotkeyId id = kNoHotkeyId;
    if (namesKey(key)) call([&] { id = doRegister(handler, modifiers, key); });
    return id;
}

void Win32InputThread::unregisterHotkey(platform::HandlerId handler, HotkeyId id) {
    if (id == kNoHotkeyId) return;
    call([&] { doUnregister(handler, id); });
}

void Win32InputThread::post(std::function<void()> task) {
    if (window_ == nullptr) return;
    enqueue(std::move(task));
}

void Win32InputThread::detach(platform::HandlerId handler) {
    call([&] { doDetach(handler); });
}

int Win32InputThread::freeSystemId() const {
    std::set<int> used;
    for (const auto& [id, registration] : registrations_) used.insert(registration.systemId);
    int candidate = 1;
    while (used.contains(candidate)) ++candidate;
    return candidate < kSystemIdLimit ? candidate : 0;
}

HotkeyId Win32InputThread::doRegister(platform::HandlerId handler, platform::ModifierSet modifiers,
                                      HotkeyValue key) {
    if (!handlers_.contains(handler)) return kNoHotkeyId;
    const int systemId = freeSystemId();
    // Fails for a key that this program or any other holds already.
    if (systemId == 0 || !RegisterHotKey(window_, systemId, modifiers, static_cast<UINT>(key)))
        return kNoHotkeyId;
    const HotkeyId id = ++gLastId;
    registrations_.emplace(id, Registration{handler, modifiers, key, systemId, false});
    return id;
}

void Win32InputThread::doUnregister(platform::HandlerId handler, HotkeyId id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end() || found->second.handler != handler) return;
    if (!found->second.lent) UnregisterHotKey(window_, found->second.systemId);
    registrations_.erase(found);
}

void Win32InputThread::doDetach(platform::HandlerId handler) {
    std::vector<HotkeyId> ids;
    for (const auto& [id, registration] : registrations_)
        if (registration.handler == handler) ids.push_back(id);
    for (HotkeyId id : ids) doUnregister(handler, id);
    const auto found = handlers_.find(handler);
    if (found == handlers_.end()) return;
    // Out of the table before it goes: its destructor may cancel tasks, which must find it gone.
    std::unique_ptr<platform::PressHandler> gone = std::move(found->second);
    handlers_.erase(found);
}

void Win32InputThread::press(HotkeyId id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end()) return;
    const auto handler = handlers_.find(found->second.handler);
    if (handler != handlers_.end()) handler->second->onPress(id);
}

// While our own key-down goes through, a system hotkey on it would swallow it; the hook still
// takes the user's presses of that key meanwhile, since it looks at our table, not the system's.
void Win32InputThread::lend(HotkeyValue key) {
    for (auto& [id, registration] : registrations_) {
        if (registration.lent || registration.key != key) continue;
        UnregisterHotKey(window_, registration.systemId);
        registration.lent = true;
    }
}

// Should another program have taken the key meanwhile, ours stays lent; the hook still answers.
void Win32InputThread::takeBack(HotkeyValue key) {
    for (auto& [id, registration] : registrations_) {
        if (!registration.lent || registration.key != key) continue;
        registration.lent = !RegisterHotKey(window_, registration.systemId, registration.modifiers,
                                            static_cast<UINT>(registration.key));
    }
}

void Win32InputThread::onOwnKeyEvent(bool down, HotkeyValue key) {
    if (!down) takeBack(key);
}

bool Win32InputThread::handlerLetsPass(HotkeyId id) const {
    const auto found = registrations_.find(id);
    if (found == registrations_.end()) return false;
    const auto handler = handlers_.find(found->second.handler);
    return handler != handlers_.end() && handler->second->passes(id);
}

// A key the handler lets pass must get past the system hotkey too, which would swallow it and
// answer it after all; it is lent until its key-up, as our own keys are.
void Win32InputThread::letPass(HotkeyId id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end() || found->second.lent) return;
    UnregisterHotKey(window_, found->second.systemId);
    found->second.lent = true;
}

void Win32InputThread::takeBackAfterPassing(DWORD virtualKey) {
    for (auto& [id, registration] : registrations_) {
        if (!registration.lent || !sameKey(registration.key, virtualKey)) continue;
        registration.lent = !RegisterHotKey(window_, registration.systemId, registration.modifiers,
                                            static_cast<UINT>(registration.key));
    }
}

bool Win32InputThread::onKeyEvent(WPARAM message, const KBDLLHOOKSTRUCT& event) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const auto key = static_cast<HotkeyValue>(event.vkCode);
    if (event.dwExtraInfo == kOwnInputMark) {
        onOwnKeyEvent(down, key);
        return false;
    }
    if (!down) {
        if (takenDowns_.takeKeyUp(key)) return true;
        takeBackAfterPassing(event.vkCode);
        return false;
    }
    const platform::ModifierSet held = heldModifiersBesides(event.vkCode);
    for (const auto& [id, registration] : registrations_) {
        if (!sameKey(registration.key, event.vkCode) || registration.modifiers != held) continue;
        if (handlerLetsPass(id)) {
            letPass(id);
            break;
        }
        takenDowns_.keyDown(key, true);
        press(id);
        return true;
    }
    takenDowns_.keyDown(key, false);
    return false;
}

// The hook did not take this press: Windows dropped it after a late answer, or the press came
// by a way the hook does not see. Answer it, and put the hook back.
void Win32InputThread::onSystemHotkey(int systemId) {
    for (const auto& [id, registration] : registrations_) {
        if (registration.systemId != systemId || registration.lent) continue;
        press(id);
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
