#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/InputThreadCore.h"
#include "platform/gtk/x11/XCopyClaim.h"
#include "platform/gtk/x11/XFocusWatch.h"
#include "platform/gtk/x11/XGrabHotkeys.h"
#include "platform/gtk/x11/XRawKeys.h"
#include "platform/gtk/x11/XTestKeys.h"
#include "platform/posix/TimerfdScheduler.h"

struct _XDisplay;
union _XEvent;

namespace km::gtk {

// The input thread of the X11 backend, on the input thread core (platform/InputThread.h has
// the contract): its own X connection, whose root-window grabs hold the registered keys, XTest
// on the same connection for the keys we send, and a timerfd for the steps of a sequence, all
// in one poll loop (the X connection, the timer, and an eventfd that wakes it for requests).
// It runs nothing else and never waits for the user-interface thread.
//
// A press of a grabbed key activates a grab of the whole keyboard, which holds the keyboard's
// events back until the thread has decided: a press that passes is replayed to the focused
// window as if nothing had grabbed it (its key-up then goes there too); one that is taken lets
// the keyboard go and ends the grab at once, so that the keys we send next, and the user's
// other keys, reach the focused window, and the key-up of the press is taken with it. A press
// of a handler that counts only in our windows, made while another client's window has the
// focus, passes the same way: the grab stays, so no other client can take the key meanwhile,
// and the replay costs the press no more than the answer would. Our own
// keys never reach our grabs: the core lends the grabs of the keys of a request while it goes
// out, and the server carries out the requests of one connection in order.
class XInputThread final : public platform::InputThreadCore {
  public:
    // Connects to `displayName` ($DISPLAY when empty) and starts the thread; null when there is
    // no display to connect to.
    static std::unique_ptr<XInputThread> start(const std::string& displayName = {});
    // Detaches every handler, lifts every grab and ends the thread.
    ~XInputThread() override;
    XInputThread(const XInputThread&) = delete;
    XInputThread& operator=(const XInputThread&) = delete;

    // Returns once the server has carried out every request the thread made before the call,
    // and the thread has handled every event the server sent it until then (with the requests
    // that handling makes): what is still to come after it was caused later.
    void sync();

  protected:
    bool holdKey(HotkeyId id, platform::ModifierSet modifiers, HotkeyValue key) override;
    void releaseKey(HotkeyId id) override;
    platform::SentKeys sendToSystem(std::span<const HotkeyValue> keys) override;
    void wake() override;
    bool onInputThread() const override;
    platform::Scheduler& scheduler() override { return scheduler_; }
    bool ourWindowInFront() const override { return focus_.ours(); }
    void heldNoKeys() override;

  private:
    // The press that holds the keyboard's events back until the thread answers it.
    struct HeldBack {
        unsigned keycode = 0;
        unsigned long time = 0;
    };

    // The taken press of a trigger that the user holds: it is pressed again at the keyboard's
    // repeat delay and rate until its key comes up.
    struct Repeating {
        unsigned keycode = 0;
        HotkeyValue key = 0;
        platform::ModifierSet held = platform::kNoModifiers;
        platform::TimerId next = 0;
    };

    XInputThread(_XDisplay* display, int wakeFd);
    void readRepeatRate();
    void startRepeating(unsigned keycode, HotkeyValue key, platform::ModifierSet held);
    void repeatPress();
    void stopRepeating();
    void followRawKey(const XRawKeys::Change& change);
    void loop();
    void dispatchEvents();
    void handleEvent(const _XEvent& event);
    void keyPressed(const _XEvent& event);
    void letTakenPressGo();

    _XDisplay* display_;
    int wakeFd_;
    XGrabHotkeys grabs_;
    XRawKeys raw_;
    XTestKeys keys_;
    XFocusWatch focus_;
    XCopyClaim claim_;
    platform::TimerfdScheduler scheduler_{platform::kTimerfdWakeAhead};
    // Touched on the thread only.
    std::optional<HeldBack> heldBack_;
    std::optional<Repeating> repeating_;
    bool keyboardRepeats_ = false;
    std::chrono::milliseconds repeatDelay_{0};
    std::chrono::milliseconds repeatInterval_{0};
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace km::gtk
