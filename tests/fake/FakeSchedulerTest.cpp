#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakeScheduler.h"

namespace km::fake {
namespace {

using std::chrono::milliseconds;

// What ran, and the virtual time each task saw.
struct TaskRun {
    std::string task;
    platform::MonotonicTime at;
    friend bool operator==(const TaskRun&, const TaskRun&) = default;
};

class FakeSchedulerTest : public testing::Test {
  protected:
    void schedule(platform::MonotonicTime when, std::string name) {
        scheduler.callAt(when, [this, name] { runs.push_back({name, scheduler.now()}); });
    }
    FakeScheduler scheduler;
    std::vector<TaskRun> runs;
};

TEST_F(FakeSchedulerTest, TasksRunInTimeOrderThenInTheOrderTheyWereScheduled) {
    schedule(milliseconds{20}, "late");
    schedule(milliseconds{10}, "first at 10");
    schedule(milliseconds{10}, "second at 10");
    schedule(milliseconds{0}, "now");

    scheduler.runAll();

    EXPECT_EQ(runs, (std::vector<TaskRun>{{"now", milliseconds{0}},
                                          {"first at 10", milliseconds{10}},
                                          {"second at 10", milliseconds{10}},
                                          {"late", milliseconds{20}}}));
}

TEST_F(FakeSchedulerTest, AdvancingRunsOnlyWhatIsDueAndLeavesTheClockAtTheTarget) {
    schedule(milliseconds{10}, "due");
    schedule(milliseconds{11}, "not yet");

    scheduler.advanceTo(milliseconds{10});

    EXPECT_EQ(runs, (std::vector<TaskRun>{{"due", milliseconds{10}}}));
    EXPECT_EQ(scheduler.now(), milliseconds{10});
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(FakeSchedulerTest, TaskScheduledByATaskForTheSameMomentRunsInTheSameAdvance) {
    scheduler.callAt(milliseconds{5}, [this] {
        runs.push_back({"outer", scheduler.now()});
        schedule(scheduler.now(), "inner");
    });

    scheduler.advanceTo(milliseconds{5});

    EXPECT_EQ(runs, (std::vector<TaskRun>{{"outer", milliseconds{5}}, {"inner", milliseconds{5}}}));
}

TEST_F(FakeSchedulerTest, LatenessDelaysEveryTaskFromItsOwnMoment) {
    scheduler.setLateness(milliseconds{3});
    schedule(milliseconds{10}, "a");
    schedule(milliseconds{50}, "b");

    scheduler.advanceTo(milliseconds{12});
    EXPECT_TRUE(runs.empty());

    scheduler.runAll();
    EXPECT_EQ(runs, (std::vector<TaskRun>{{"a", milliseconds{13}}, {"b", milliseconds{53}}}));
}

TEST_F(FakeSchedulerTest, CancelledTaskNeverRuns) {
    const platform::TimerId id = scheduler.callAt(milliseconds{10}, [this] {
        runs.push_back({"cancelled", scheduler.now()});
    });
    schedule(milliseconds{10}, "kept");

    scheduler.cancel(id);
    scheduler.cancel(id + 100);  // unknown: harmless
    scheduler.runAll();

    EXPECT_EQ(runs, (std::vector<TaskRun>{{"kept", milliseconds{10}}}));
}

TEST_F(FakeSchedulerTest, TaskForAMomentAlreadyPastRunsAtTheCurrentTime) {
    scheduler.advanceTo(milliseconds{100});
    schedule(milliseconds{40}, "overdue");

    scheduler.advanceBy(milliseconds{0});

    EXPECT_EQ(runs, (std::vector<TaskRun>{{"overdue", milliseconds{100}}}));
}

}  // namespace
}  // namespace km::fake
