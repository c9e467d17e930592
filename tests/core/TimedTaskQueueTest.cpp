#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/TimedTaskQueue.h"

namespace km::platform {
namespace {

using std::chrono::milliseconds;

class TimedTaskQueueTest : public testing::Test {
  protected:
    TimerId add(int ms, std::string name) {
        return queue.add(milliseconds{ms}, [this, name] { ran.push_back(name); });
    }
    void runDue(int ms) {
        while (auto due = queue.takeDue(milliseconds{ms})) due->task();
    }
    TimedTaskQueue queue;
    std::vector<std::string> ran;
};

TEST_F(TimedTaskQueueTest, GivesTasksByMomentThenByOrderAdded) {
    add(5, "late");
    add(1, "first");
    add(1, "second");
    add(3, "middle");

    runDue(10);

    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "middle", "late"}));
    EXPECT_TRUE(queue.empty());
}

TEST_F(TimedTaskQueueTest, KeepsWhatIsNotDueYet) {
    add(1, "due");
    add(2, "at the horizon");
    add(3, "later");

    runDue(2);

    EXPECT_EQ(ran, (std::vector<std::string>{"due", "at the horizon"}));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.nextDue(), milliseconds{3});
}

TEST_F(TimedTaskQueueTest, CancelledTaskNeverComesDueAndAStaleIdCancelsNothing) {
    const TimerId cancelled = add(1, "cancelled");
    add(1, "kept");

    EXPECT_TRUE(queue.cancel(cancelled));
    EXPECT_FALSE(queue.cancel(cancelled));
    const TimerId next = add(1, "added after");
    EXPECT_NE(next, cancelled);
    runDue(1);

    EXPECT_EQ(ran, (std::vector<std::string>{"kept", "added after"}));
    EXPECT_FALSE(queue.nextDue().has_value());
}

TEST_F(TimedTaskQueueTest, TaskTakenOutMayAddAndCancelOthers) {
    TimerId doomed = 0;
    queue.add(milliseconds{1}, [&] {
        ran.push_back("first");
        queue.cancel(doomed);
        add(1, "added while due");
    });
    doomed = add(2, "doomed");

    runDue(5);

    EXPECT_EQ(ran, (std::vector<std::string>{"first", "added while due"}));
}

TEST_F(TimedTaskQueueTest, ClearDropsEverything) {
    add(1, "a");
    add(2, "b");

    queue.clear();
    runDue(5);

    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace km::platform
