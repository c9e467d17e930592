#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/InputThread.h"
#include "platform/core/TakenKeys.h"
#include "platform/core/TimedTaskQueue.h"
#include "platform/win32/services/Win32KeySynthesizer.h"
#include "platform/win32/services/Win32Timing.h"

namespace km::win32 {

// Timed tasks of the input thread: its message loop waits on a high-resolution waitable timer
// set to the earliest moment, so a due step goes out without a hop through another thread.
class InputThreadScheduler final : public platform::Scheduler {
  public:
    InputThreadScheduler() = default;
    InputThreadScheduler(const InputThreadScheduler&) = delete;
    InputThreadScheduler& operator=(const InputThreadScheduler&) = delete;

    platform::MonotonicTime now() const override;
    platform::TimerId callAt(platform::MonotonicTime when, std::function<void()> task) override;
    void cancel(platform::TimerId id) override;

    HANDLE timer() const { return timer_.get(); }
    void runDueTasks();
    void clear() { tasks_.clear(); }

  private:
    void arm();

    PreciseTimer timer_;
    platform::TimedTaskQueue tasks_;
};

// The input thread of the Windows backend (see platform/InputThread.h for the contract): a
// thread with its own message loop that holds the low-level keyboard hook, the system hotkey
// registrations, the waitable timer and SendInput, and runs nothing else.
//
// A key-down of a registered key is taken in the hook and answered there, before the hook
// returns. Each registration is also held with RegisterHotKey on this thread, so that no other
// program, and no second copy of this one, can take the key while it is bound; the hook sees
// the press first and swallows it, so the system hotkey fires only when the hook did not: if
// Windows has dropped a slow hook, the WM_HOTKEY still answers the press and the hook is put
// back. Our own input carries kOwnInputMark in dwExtraInfo and is the only input the hook lets
// pass unexamined; since a held system hotkey would swallow our own key-down too, a registered
// key is lent back to the system while we send it and taken again when its key-up passes.
class Win32InputThread final : public platform::InputThread {
  public:
    Win32InputThread();
    ~Win32InputThread() override;
    Win32InputThread(const Win32InputThread&) = delete;
    Win32InputThread& operator=(const Win32InputThread&) = delete;

    platform::InputServices services() override { return {keys_, scheduler_}; }
    platform::HandlerId attach(std::unique_ptr<platform::PressHandler> handler) override;
    HotkeyId registerHotkey(platform::HandlerId handler, platform::ModifierSet modifiers,
                            HotkeyValue key) override;
    void unregisterHotkey(platform::HandlerId handler, HotkeyId id) override;
    void post(std::function<void()> task) override;
    void detach(platform::HandlerId handler) override;

    // Whether the thread, its window and its hook are up; without them nothing registers.
    bool running() const { return window_ != nullptr; }
    DWORD threadId() const { return threadId_; }

  private:
    struct Registration {
        platform::HandlerId handler = platform::kNoHandler;
        platform::ModifierSet modifiers = 0;
        HotkeyValue key = 0;
        int systemId = 0;
        bool lent = false;  // given back to the system while our own key goes out
    };

    // The synthesiser the handlers use: lends the registered keys of a request before sending.
    class LendingKeys final : public platform::KeySynthesizer {
      public:
        explicit LendingKeys(Win32InputThread& owner) : owner_(owner) {}
        bool sendKeys(std::span<const HotkeyValue> keys) override;

      private:
        Win32InputThread& owner_;
    };

    static LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void run();
    bool setUp();
    void tearDown();
    void installHook();
    void runRequests();
    void call(std::function<void()> request);
    void enqueue(std::function<void()> request);

    // On the input thread.
    bool onKeyEvent(WPARAM message, const KBDLLHOOKSTRUCT& event);
    void onOwnKeyEvent(bool down, HotkeyValue key);
    bool handlerLetsPass(HotkeyId id) const;
    void letPass(HotkeyId id);
    void takeBackAfterPassing(DWORD virtualKey);
    void onSystemHotkey(int systemId);
    void press(HotkeyId id);
    HotkeyId doRegister(platform::HandlerId handler, platform::ModifierSet modifiers,
                        HotkeyValue key);
    void doUnregister(platform::HandlerId handler, HotkeyId id);
    void doDetach(platform::HandlerId handler);
    void lend(HotkeyValue key);
    void takeBack(HotkeyValue key);
    int freeSystemId() const;

    InputThreadScheduler scheduler_;
    Win32KeySynthesizer synthesizer_;
    LendingKeys keys_{*this};

    std::mutex mutex_;
    std::condition_variable started_;
    std::deque<std::function<void()>> requests_;
    bool setUpDone_ = false;

    // Touched on the input thread only, after start-up.
    HWND window_ = nullptr;
    HHOOK hook_ = nullptr;
    DWORD threadId_ = 0;
    std::map<platform::HandlerId, std::unique_ptr<platform::PressHandler>> handlers_;
    std::map<HotkeyId, Registration> registrations_;
    platform::TakenKeys takenDowns_;
    platform::HandlerId lastHandler_ = 0;
    std::thread thread_;
};

}  // namespace km::win32
