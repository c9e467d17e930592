#pragma once

#include <windows.h>

#include <functional>

#include "platform/Scheduler.h"
#include "platform/core/TimedTaskQueue.h"
#include "platform/win32/services/Win32Timing.h"

namespace km::win32 {

// Timed tasks of the input thread: its message loop waits on a high-resolution waitable timer
// set a little ahead of the earliest moment (platform::kWaitableTimerWakeAhead), and the rest
// is waited out awake, so a due step goes out on time without a hop through another thread.
class InputThreadScheduler final : public platform::Scheduler {
  public:
    InputThreadScheduler() = default;
    InputThreadScheduler(const InputThreadScheduler&) = delete;
    InputThreadScheduler& operator=(const InputThreadScheduler&) = delete;

    platform::MonotonicTime now() const override;
    platform::TimerId callAt(platform::MonotonicTime when, std::function<void()> task) override;
    void cancel(platform::TimerId id) override;

    // Signalled when the thread should call runDueTasks; nullptr when the system gave no timer.
    HANDLE timer() const { return timer_.get(); }
    void runDueTasks();
    void clear() { tasks_.clear(); }

  private:
    void arm();

    PreciseTimer timer_;
    platform::TimedTaskQueue tasks_;
};

}  // namespace km::win32
