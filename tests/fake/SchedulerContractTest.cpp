// The promises of the Scheduler interface, kept alike by the virtual clock that tests use, the
// loop on the real monotonic clock that the benchmarks use, and the timerfd of the X11 input
// thread's poll loop (also as it wakes ahead of each task).
#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "platform/fake/FakeScheduler.h"
#include "platform/posix/LoopScheduler.h"
#include "platform/posix/TimerfdScheduler.h"

namespace km::platform {
namespace {

using std::chrono::milliseconds;

void runToEnd(fake::FakeScheduler& scheduler) {
    scheduler.runAll();
}
void runToEnd(LoopScheduler& scheduler) {
    scheduler.run();
}
// A poll loop with nothing to wait for but the timer.
void runToEnd(TimerfdScheduler& scheduler) {
    ASSERT_GE(scheduler.fd(), 0);
    while (scheduler.pendingCount() > 0) {
        pollfd timer{scheduler.fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&timer, 1, 1000), 1) << "a task is pending but the timer never fired";
        scheduler.runDue();
    }
}

// The timerfd as the input thread runs it: it fires ahead of each task, and the loop spins.
struct WakingAheadTimerfd : TimerfdScheduler {
    WakingAheadTimerfd() : TimerfdScheduler(WakeAhead{milliseconds{2}}) {}
};

template <typename SchedulerType>
class SchedulerContract : public testing::Test {
  protected:
    struct Ran {
        std::string task;
        bool onTime;  // not before its moment
    };
    void schedule(MonotonicTime when, std::string name) {
        scheduler.callAt(when, [this, when, name] {
            ran.push_back({name, scheduler.now() >= when});
        });
    }
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (const Ran& r : ran) names.push_back(r.task);
        return names;
    }
    SchedulerType scheduler;
    std::vector<Ran> ran;
};

using Schedulers =
    testing::Types<fake::FakeScheduler, LoopScheduler, TimerfdScheduler, WakingAheadTimerfd>;
TYPED_TEST_SUITE(SchedulerContract, Schedulers);

TYPED_TEST(SchedulerContract, RunsByMomentThenByOrderOfSchedulingAndNeverEarly) {
    const MonotonicTime base = this->scheduler.now();
    this->schedule(base + milliseconds{3}, "third");
    this->schedule(base + milliseconds{1}, "first");
    this->schedule(base + milliseconds{1}, "second");

    runToEnd(this->scheduler);

    EXPECT_EQ(this->order(), (std::vector<std::string>{"first", "second", "third"}));
    for (const auto& r : this->ran) EXPECT_TRUE(r.onTime) << r.task;
}

TYPED_TEST(SchedulerContract, TaskMayScheduleMoreAndCancelOthers) {
    const MonotonicTime base = this->scheduler.now();
    const TimerId doomed = this->scheduler.callAt(base + milliseconds{2}, [this] {
        this->ran.push_back({"cancelled", true});
    });
    this->scheduler.callAt(base + milliseconds{1}, [this, doomed, base] {
        this->ran.push_back({"outer", true});
        this->scheduler.cancel(doomed);
        this->schedule(base + milliseconds{1}, "inner at the same moment");
        this->schedule(base, "inner already due");
    });

    runToEnd(this->scheduler);

    EXPECT_EQ(this->order(),
              (std::vector<std::string>{"outer", "inner already due", "inner at the same moment"}));
}

TYPED_TEST(SchedulerContract, OverdueTaskRunsAtOnce) {
    this->schedule(this->scheduler.now() - milliseconds{5}, "overdue");
    runToEnd(this->scheduler);
    EXPECT_EQ(this->order(), (std::vector<std::string>{"overdue"}));
}

TEST(LoopScheduler, StopRequestedByATaskEndsTheRunWithTheRestStillPending) {
    LoopScheduler scheduler;
    std::vector<int> ran;
    const MonotonicTime base = scheduler.now();
    scheduler.callAt(base, [&] {
        ran.push_back(1);
        scheduler.stop();
    });
    scheduler.callAt(base + milliseconds{1}, [&] { ran.push_back(2); });

    scheduler.run();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    scheduler.run();  // a new run starts afresh
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace km::platform
