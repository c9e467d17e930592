#pragma once

#include <windows.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include "platform/core/InputThreadCore.h"
#include "platform/win32/services/InputThreadScheduler.h"
#include "platform/win32/services/Win32KeySynthesizer.h"

namespace km::win32 {

// The input thread of the Windows backend (see platform/InputThread.h for the contract, and
// core/InputThreadCore for the rules it shares with every backend): a thread with its own
// message loop that holds the low-level keyboard hook, the system hotkey registrations, the
// waitable timer and SendInput, and runs nothing else.
//
// The hook reports every key event to the core and swallows those it takes; a key-down it takes is
// answered right after the hook returns, as the message loop's wait or peek returns: SendInput
// runs every other program's low-level hook before it returns, and inside our hook their time
// would be spent out of the LowLevelHooksTimeout after which Windows removes ours. Each
// registration is also held with RegisterHotKey on this thread, so that no other program, and no
// second copy of this one, can take the key while it is bound; the hook sees the press first and
// swallows it, so the system hotkey fires only when the hook did not: if Windows has dropped a
// slow hook, the WM_HOTKEY still answers the press (or, when the handler lets the key pass, sends
// the key-down it swallowed on to the window) and the hook is put back. Our own input carries
// kOwnInputMark in dwExtraInfo and is the only input the hook lets pass unexamined. Which
// program's window is in front is asked at a key-down of a handler that counts only in ours
// (GetForegroundWindow and its process, two calls that read the window manager's state without
// a message), and foreground changes come by a WinEvent hook on this thread, so that the rest of
// a sequence is cancelled when another program's window comes to the front. Since a held system
// hotkey would swallow our own key-down too (and a key-down the handler lets pass), the core
// lends a registered key back to the system while it goes through.
class Win32InputThread final : public platform::InputThreadCore {
  public:
    // `insert` puts our key events into the system's input stream (SendInput but in tests).
    explicit Win32InputThread(InputInserter insert = insertWithSendInput);
    ~Win32InputThread() override;

    // Whether the thread, its window and its hook are up; without them nothing registers.
    bool running() const override { return window_ != nullptr; }
    DWORD threadId() const { return threadId_; }

  protected:
    bool holdKey(HotkeyId id, platform::ModifierSet modifiers, HotkeyValue key) override;
    void releaseKey(HotkeyId id) override;
    platform::SentKeys sendToSystem(std::span<const HotkeyValue> keys) override;
    void passOnKeyDown(HotkeyValue key) override { synthesizer_.sendKeyDown(key); }
    void wake() override;
    bool onInputThread() const override { return GetCurrentThreadId() == threadId_; }
    platform::Scheduler& scheduler() override { return scheduler_; }
    bool ourWindowInFront() const override;

  private:
    static LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK foregroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                         LONG child, DWORD thread, DWORD time);

    void run();
    bool setUp();
    void tearDown();
    void installHook();

    // On the input thread.
    bool onKeyEvent(WPARAM message, const KBDLLHOOKSTRUCT& event);
    void onSystemHotkey(int systemId);
    int freeSystemId() const;

    InputThreadScheduler scheduler_;
    Win32KeySynthesizer synthesizer_;

    std::mutex startMutex_;
    std::condition_variable started_;
    bool setUpDone_ = false;

    // Written on the input thread before the constructor returns, read anywhere after.
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    // Touched on the input thread only.
    HHOOK hook_ = nullptr;
    HWINEVENTHOOK foregroundHook_ = nullptr;
    bool inLoopWait_ = false;            // the message loop is in its wait or its peek
    std::map<HotkeyId, int> systemIds_;  // the system's hotkey identifier of each held key
    std::thread thread_;
};

}  // namespace km::win32
