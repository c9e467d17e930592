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
    return tasks_.add(when, std::move(task));
}

void LoopScheduler::cancel(TimerId id) {
    tasks_.cancel(id);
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
        const MonotonicTime due = *tasks_.nextDue();
        if (due > now()) sleepUntil(due);
        tasks_.takeDue(due)->task();
    }
}

}  // namespace km::platform
