#pragma once

#include <cstddef>

#include "platform/Scheduler.h"
#include "platform/core/TimedTaskQueue.h"

namespace km::gtk {

// Timed tasks on CLOCK_MONOTONIC for one thread's poll loop: a timerfd, armed with an absolute
// deadline for the earliest task, becomes readable when a task is due, and runDue() then runs
// every task whose moment has come. Absolute deadlines keep each step of a sequence at its
// sequence's start plus its offset, however late the loop woke for the step before.
// Every call comes from the thread that polls fd().
class TimerfdScheduler final : public platform::Scheduler {
  public:
    TimerfdScheduler();
    ~TimerfdScheduler() override;
    TimerfdScheduler(const TimerfdScheduler&) = delete;
    TimerfdScheduler& operator=(const TimerfdScheduler&) = delete;

    platform::MonotonicTime now() const override;
    platform::TimerId callAt(platform::MonotonicTime when, std::function<void()> task) override;
    void cancel(platform::TimerId id) override;

    // -1 when the timer could not be made; then no task ever becomes due through the fd.
    int fd() const { return fd_; }
    // Runs the tasks that are due, those they schedule for a moment already past included.
    void runDue();
    std::size_t pendingCount() const { return tasks_.size(); }
    void clear();

  private:
    void arm();

    int fd_ = -1;
    platform::TimedTaskQueue tasks_;
    platform::MonotonicTime armedFor_{-1};
};

}  // namespace km::gtk
