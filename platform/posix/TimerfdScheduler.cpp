#include "platform/posix/TimerfdScheduler.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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

void drain(int fd) {
    std::uint64_t expirations = 0;
    while (::read(fd, &expirations, sizeof expirations) > 0) {
    }
}

}  // namespace

TimerfdScheduler::TimerfdScheduler(WakeAhead wakeAhead)
    : wakeAhead_(wakeAhead), fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

TimerfdScheduler::~TimerfdScheduler() {
    if (fd_ >= 0) ::close(fd_);
}

MonotonicTime TimerfdScheduler::now() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds{ts.tv_sec} + std::chrono::nanoseconds{ts.tv_nsec};
}

TimerId TimerfdScheduler::callAt(MonotonicTime when, std::function<void()> task) {
    const TimerId id = tasks_.add(when, std::move(task));
    arm();
    return id;
}

void TimerfdScheduler::cancel(TimerId id) {
    if (tasks_.cancel(id)) arm();
}

void TimerfdScheduler::clear() {
    tasks_.clear();
    arm();
}

void TimerfdScheduler::runDue() {
    if (fd_ >= 0) drain(fd_);
    armedFor_ = MonotonicTime{-1};
    while (auto due = tasks_.takeDue(now())) due->task();
    arm();
}

bool TimerfdScheduler::stepIsNear() const {
    const auto next = tasks_.nextDue();
    return next && wakeAhead_.isNear(*next, now());
}

void TimerfdScheduler::arm() {
    if (fd_ < 0) return;
    // The earliest moment less the wake-ahead, or zero to disarm; a moment at or before the
    // epoch still fires.
    const auto next = tasks_.nextDue();
    const MonotonicTime due =
        next ? std::max(wakeAhead_.wakeFor(*next), MonotonicTime{1}) : MonotonicTime{0};
    if (due == armedFor_) return;
    itimerspec spec{};
    spec.it_value = toTimespec(due);
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    armedFor_ = due;
}

}  // namespace km::platform
