#include "platform/fake/FakeScheduler.h"

namespace km::fake {

platform::TimerId FakeScheduler::callAt(platform::MonotonicTime when, std::function<void()> task) {
    return tasks_.add(when, std::move(task));
}

void FakeScheduler::cancel(platform::TimerId id) {
    tasks_.cancel(id);
}

bool FakeScheduler::runNextDue(platform::MonotonicTime limit) {
    auto due = tasks_.takeDue(limit - lateness_);
    if (!due) return false;
    const platform::MonotonicTime runAt = due->when + lateness_;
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
        const auto first = *next + lateness_;
        advanceTo(first > now_ ? first : now_);
    }
}

}  // namespace km::fake
