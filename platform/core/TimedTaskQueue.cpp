#include "platform/core/TimedTaskQueue.h"

namespace km::platform {

TimerId TimedTaskQueue::add(MonotonicTime when, std::function<void()> task) {
    const TimerId id = ++lastId_;
    tasks_.emplace(Key{when, id}, std::move(task));
    moments_.emplace(id, when);
    return id;
}

bool TimedTaskQueue::cancel(TimerId id) {
    const auto found = moments_.find(id);
    if (found == moments_.end()) return false;
    tasks_.erase(Key{found->second, id});
    moments_.erase(found);
    return true;
}

std::optional<TimedTaskQueue::DueTask> TimedTaskQueue::takeDue(MonotonicTime horizon) {
    if (tasks_.empty() || tasks_.begin()->first.first > horizon) return std::nullopt;
    auto node = tasks_.extract(tasks_.begin());
    moments_.erase(node.key().second);
    return DueTask{node.key().first, node.key().second, std::move(node.mapped())};
}

std::optional<MonotonicTime> TimedTaskQueue::nextDue() const {
    if (tasks_.empty()) return std::nullopt;
    return tasks_.begin()->first.first;
}

void TimedTaskQueue::clear() {
    tasks_.clear();
    moments_.clear();
}

}  // namespace km::platform
