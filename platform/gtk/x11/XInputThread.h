#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/InputThread.h"
#include "platform/gtk/x11/XGrabHotkeys.h"
#include "platform/gtk/x11/XTestKeys.h"
#include "platform/posix/TimerfdScheduler.h"

struct _XDisplay;

namespace km::gtk {

// The input thread of the X11 backend (see platform/InputThread.h for the contract): its own X
// connection, whose root-window grabs take the registered keys, XTest on the same connection
// for the keys we send, and a timerfd for the steps of a sequence, all in one poll loop (the X
// connection, the timer, and an eventfd that wakes it for requests). It runs nothing else and
// never waits for the user-interface thread.
class XInputThread final : public platform::InputThread {
  public:
    // Connects to `displayName` ($DISPLAY when empty) and starts the thread; null when there is
    // no display to connect to.
    static std::unique_ptr<XInputThread> start(const std::string& displayName = {});
    // Detaches every handler, lifts every grab and ends the thread.
    ~XInputThread() override;
    XInputThread(const XInputThread&) = delete;
    XInputThread& operator=(const XInputThread&) = delete;

    platform::InputServices services() override { return {keys_, scheduler_}; }
    platform::HandlerId attach(std::unique_ptr<platform::PressHandler> handler) override;
    HotkeyId registerHotkey(platform::HandlerId handler, platform::ModifierSet modifiers,
                            HotkeyValue key) override;
    void unregisterHotkey(platform::HandlerId handler, HotkeyId id) override;
    // From any thread; tasks run in the order posted, after the requests made before them.
    void post(std::function<void()> task) override;
    void detach(platform::HandlerId handler) override;

    // Runs `task` on the thread and returns when it has run (at once when called on it).
    void runAndWait(const std::function<void()>& task);
    bool isCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Returns once the server has carried out every request the thread made before the call,
    // and the thread has handled every event the server sent it until then (with the requests
    // that handling makes): what is still to come after it was caused later.
    void sync();

  private:
    XInputThread(_XDisplay* display, int wakeFd);
    void loop();
    void runPosted();
    void dispatchEvents();
    void press(NativeHandle handler, HotkeyId id);
    void detachOnThread(platform::HandlerId handler);

    _XDisplay* display_;
    int wakeFd_;
    XGrabHotkeys hotkeys_;
    XTestKeys keys_;
    // Woken this long before a step, and the rest waited out awake: the step is on time
    // although the thread sleeps between steps.
    platform::TimerfdScheduler scheduler_{std::chrono::microseconds{300}};
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;

    // Touched on the thread only.
    std::map<platform::HandlerId, std::unique_ptr<platform::PressHandler>> handlers_;
    platform::HandlerId lastHandler_ = platform::kNoHandler;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace km::gtk
