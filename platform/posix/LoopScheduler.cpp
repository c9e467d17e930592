#include "platform/posix/LoopScheduler.h"

#include <cerrno>
#include <ctime>

namespace km::platform {
namespace {

timespec toTimespec(MonotonicTime time) {
    const auto count = time.count();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(count / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(count % 1'000'000'000);
    return ts;
}

}  // namespace

MonotonicTime LoopScheduler::now() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds{ts.tv_sec} + std::chrono::nanoseconds{ts.tv_nsec};
}

TimerId LoopScheduler::callAt(MonotonicTime when, std::function<void()> task) {
    const TimerId id = nextId_++;
    tasks_.emplace(Key{when, id}, std::move(task));
    dueTimes_.emplace(id, when);
    return id;
}

void LoopScheduler::cancel(TimerId id) {
    const auto found = dueTimes_.find(id);
    if (found == dueTimes_.end()) return;
    tasks_.erase(Key{found->second, id});
    dueTimes_.erase(found);
}

void LoopScheduler::sleepUntil(MonotonicTime when) {
    const timespec deadline = toTimespec(when);
    // Absolute deadlines: a signal that cuts the sleep short costs no accuracy on resuming.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void LoopScheduler::run() {
    stopRequested_ = false;
    while (!tasks_.empty() && !stopRequested_) {
        const MonotonicTime due = tasks_.begin()->first.first;
        if (due > now()) sleepUntil(due);
        auto node = tasks_.extract(tasks_.begin());
        dueTimes_.erase(node.key().second);
        node.mapped()();
    }
}

}  // namespace km::platform
