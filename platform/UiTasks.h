#pragma once

#include <functional>

namespace km::platform {

// Tasks handed to the user-interface thread from any thread: how the input thread tells the
// windows what it started without ever waiting for them. post returns at once; the tasks run
// on the user-interface thread, one at a time, in the order they were posted, whichever
// message loop runs there (ours, a modal window's or a message box's). A task posted once the
// program's loop is over is dropped unrun, so a task must not be the only owner of something
// that must be released on that thread.
class UiTasks {
  public:
    virtual ~UiTasks() = default;
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace km::platform
