#pragma once

#include <cstddef>

#include "platform/Scheduler.h"
#include "platform/core/TimedTaskQueue.h"
#include "platform/core/WakeAhead.h"

namespace km::platform {

// Timed tasks on CLOCK_MONOTONIC for one thread's poll loop: a timerfd, armed with an absolute
// deadline for the earliest task, becomes readable when a task is due, and runDue() then runs
// every task whose moment has come. Absolute deadlines keep each step of a sequence at its
// sequence's start plus its offset, however late the loop woke for the step before.
// Every call comes from the thread that polls fd().
//
// A thread that sleeps until a timer fires wakes tens of microseconds late, and with it every
// step it sends. With a wake-ahead the fd becomes readable that much before a task's moment;
// runDue() still runs nothing early, and the loop, seeing stepIsNear(), waits out the rest
// without sleeping (still answering whatever else it polls), so the step goes out on time.
class TimerfdScheduler : public Scheduler {
  public:
    explicit TimerfdScheduler(WakeAhead wakeAhead = {});
    ~TimerfdScheduler() override;
    TimerfdScheduler(const TimerfdScheduler&) = delete;
    TimerfdScheduler& operator=(const TimerfdScheduler&) = delete;

    MonotonicTime now() const override;
    TimerId callAt(MonotonicTime when, std::function<void()> task) override;
    void cancel(TimerId id) override;

    // -1 when the timer could not be made; then no task ever becomes due through the fd.
    int fd() const { return fd_; }
    // Runs the tasks that are due, those they schedule for a moment already past included.
    void runDue();
    // A task falls due within the wake-ahead: the loop should poll without sleeping.
    bool stepIsNear() const;
    std::size_t pendingCount() const { return tasks_.size(); }
    void clear();

  private:
    void arm();

    const WakeAhead wakeAhead_;
    int fd_ = -1;
    TimedTaskQueue tasks_;
    MonotonicTime armedFor_{-1};
};

}  // namespace km::platform
