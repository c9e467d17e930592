#pragma once

#include <cstddef>

#include "platform/Scheduler.h"
#include "platform/core/TimedTaskQueue.h"

namespace km::platform {

// A scheduler on CLOCK_MONOTONIC for one thread that has nothing else to wait for: run() sleeps
// until the next task is due, runs every task that is due, and returns once no task is left or
// a task has asked it to stop. For tools and benchmarks; a program's message loop brings its own.
class LoopScheduler final : public Scheduler {
  public:
    MonotonicTime now() const override;
    TimerId callAt(MonotonicTime when, std::function<void()> task) override;
    void cancel(TimerId id) override;

    void run();
    // Makes run() return after the task that calls it.
    void stop() { stopRequested_ = true; }
    std::size_t pendingCount() const { return tasks_.size(); }

  private:
    static void sleepUntil(MonotonicTime when);

    TimedTaskQueue tasks_;
    bool stopRequested_ = false;
};

}  // namespace km::platform
