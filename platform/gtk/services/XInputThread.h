#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/services/TimerfdScheduler.h"
#include "platform/gtk/services/XGrabHotkeys.h"
#include "platform/gtk/services/XTestKeys.h"

struct _XDisplay;

namespace km::gtk {

// The thread between a press and its keys: its own X connection, whose grabs catch the hotkeys,
// XTest on the same connection for the keys, and a timer for the steps of a sequence, all in
// one poll loop (X connection, timerfd, and an eventfd that wakes it for posted tasks). Nothing
// on it ever waits for the user-interface thread.
//
// hotkeys(), keys() and scheduler() are used on this thread only: from tasks posted to it, and
// from the hotkey sink, which it calls.
class XInputThread {
  public:
    // Connects to `displayName` ($DISPLAY when empty) and starts the thread; null when there is
    // no display to connect to.
    static std::unique_ptr<XInputThread> start(const std::string& displayName = {});
    // Lifts every grab and ends the thread; nothing it pressed is left down.
    ~XInputThread();
    XInputThread(const XInputThread&) = delete;
    XInputThread& operator=(const XInputThread&) = delete;

    // From any thread; tasks run in the order posted.
    void post(std::function<void()> task);
    // Runs `task` on the thread and returns when it has run (at once when called on it).
    void runAndWait(const std::function<void()>& task);
    bool isCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    XGrabHotkeys& hotkeys() { return hotkeys_; }
    XTestKeys& keys() { return keys_; }
    TimerfdScheduler& scheduler() { return scheduler_; }

  private:
    XInputThread(_XDisplay* display, int wakeFd);
    void loop();
    void runPosted();
    void dispatchEvents();

    _XDisplay* display_;
    int wakeFd_;
    XGrabHotkeys hotkeys_;
    XTestKeys keys_;
    TimerfdScheduler scheduler_;
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    bool stopping_ = false;  // read and written on the thread only
    std::thread thread_;
};

}  // namespace km::gtk
