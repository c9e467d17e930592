#pragma once

#include "platform/Scheduler.h"
#include "platform/core/TimedTaskQueue.h"

namespace km::fake {

// A scheduler on a virtual clock. Time moves only when a test advances it; due tasks then run in
// the order the contract gives, each seeing now() equal to its own moment (plus the lateness a
// test may set to play a slow machine).
class FakeScheduler final : public platform::Scheduler {
  public:
    platform::MonotonicTime now() const override { return now_; }
    platform::TimerId callAt(platform::MonotonicTime when, std::function<void()> task) override;
    void cancel(platform::TimerId id) override;

    void advanceBy(platform::MonotonicTime duration) { advanceTo(now_ + duration); }
    void advanceTo(platform::MonotonicTime when);
    // Runs everything that is scheduled, however far ahead.
    void runAll();
    // Every task runs this much after its moment.
    void setLateness(platform::MonotonicTime lateness) { lateness_ = lateness; }
    // No task runs before this moment, as on a thread that is held up; those due meanwhile run
    // then, in their order.
    void setBusyUntil(platform::MonotonicTime when) { busyUntil_ = when; }
    std::size_t pendingCount() const { return tasks_.size(); }

  private:
    platform::MonotonicTime runTimeOf(platform::MonotonicTime when) const;
    bool runNextDue(platform::MonotonicTime limit);

    platform::MonotonicTime now_{};
    platform::MonotonicTime lateness_{};
    platform::MonotonicTime busyUntil_{};
    platform::TimedTaskQueue tasks_;
};

}  // namespace km::fake
