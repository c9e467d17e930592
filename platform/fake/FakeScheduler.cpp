#include "platform/fake/FakeScheduler.h"

#include <algorithm>

namespace km::fake {

platform::TimerId FakeScheduler::callAt(platform::MonotonicTime when, std::function<void()> task) {
    return tasks_.add(when, std::move(task));
}

void FakeScheduler::cancel(platform::TimerId id) {
    tasks_.cancel(id);
}

platform::MonotonicTime FakeScheduler::runTimeOf(platform::MonotonicTime when) const {
    return std::max(when + lateness_, busyUntil_);
}

bool FakeScheduler::runNextDue(platform::MonotonicTime limit) {
    if (busyUntil_ > limit) return false;
    auto due = tasks_.takeDue(limit - lateness_);
    if (!due) return false;
    const platform::MonotonicTime runAt = runTimeOf(due->when);
    if (runAt > now_) now_ = runAt;
    due->task();
    return true;
}

void FakeScheduler::advanceTo(platform::MonotonicTime when) {
    while (runNextDue(when)) {
    }
    if (when > now_) now_ = when;
}

void FakeScheduler::runAll() {
    while (const auto next = tasks_.nextDue()) {
        const auto first = runTimeOf(*next);
        advanceTo(first > now_ ? first : now_);
    }
}

}  // namespace km::fake
