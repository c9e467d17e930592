#include "platform/fake/FakeScheduler.h"

namespace km::fake {

platform::TimerId FakeScheduler::callAt(platform::MonotonicTime when, std::function<void()> task) {
    const platform::TimerId id = nextId_++;
    tasks_.emplace(Key{when, id}, std::move(task));
    return id;
}

void FakeScheduler::cancel(platform::TimerId id) {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (it->first.second == id) {
            tasks_.erase(it);
            return;
        }
    }
}

bool FakeScheduler::runNextDue(platform::MonotonicTime limit) {
    if (tasks_.empty() || tasks_.begin()->first.first + lateness_ > limit) return false;
    auto node = tasks_.extract(tasks_.begin());
    const platform::MonotonicTime runAt = node.key().first + lateness_;
    if (runAt > now_) now_ = runAt;
    node.mapped()();
    return true;
}

void FakeScheduler::advanceTo(platform::MonotonicTime when) {
    while (runNextDue(when)) {
    }
    if (when > now_) now_ = when;
}

void FakeScheduler::runAll() {
    while (!tasks_.empty()) {
        const auto first = tasks_.begin()->first.first + lateness_;
        advanceTo(first > now_ ? first : now_);
    }
}

}  // namespace km::fake
