#pragma once

#include <windows.h>

#include <thread>

#include "platform/Scheduler.h"
#include "platform/core/TimedTaskQueue.h"
#include "platform/win32/services/Win32Timing.h"

namespace km::win32 {

// Timed tasks on the thread that creates the scheduler (the user-interface thread).
//
// A worker thread sleeps on a high-resolution waitable timer set to the earliest deadline and
// then posts to a hidden message-only window; whichever message loop is running on the UI
// thread, ours or a message box's, dispatches that message and the due tasks run there.
class Win32Scheduler final : public platform::Scheduler {
  public:
    Win32Scheduler();
    ~Win32Scheduler() override;
    Win32Scheduler(const Win32Scheduler&) = delete;
    Win32Scheduler& operator=(const Win32Scheduler&) = delete;

    platform::MonotonicTime now() const override;
    platform::TimerId callAt(platform::MonotonicTime when, std::function<void()> task) override;
    void cancel(platform::TimerId id) override;

    // For windowProcedure, behind the hidden window.
    static Win32Scheduler* attachTo(HWND window, const CREATESTRUCTW& create);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void detach() { window_ = nullptr; }

  private:
    void runDueTasks();
    void armTimer();
    void waitForDeadlines();

    HWND window_ = nullptr;
    PreciseTimer timer_;
    HANDLE stop_ = nullptr;
    bool duePostPending_ = false;
    platform::TimedTaskQueue tasks_;
    std::thread worker_;
};

}  // namespace km::win32
