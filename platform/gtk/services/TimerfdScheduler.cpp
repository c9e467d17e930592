#include "platform/gtk/services/TimerfdScheduler.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace km::gtk {
namespace {

using platform::MonotonicTime;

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

TimerfdScheduler::TimerfdScheduler()
    : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

TimerfdScheduler::~TimerfdScheduler() {
    if (fd_ >= 0) ::close(fd_);
}

MonotonicTime TimerfdScheduler::now() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds{ts.tv_sec} + std::chrono::nanoseconds{ts.tv_nsec};
}

platform::TimerId TimerfdScheduler::callAt(MonotonicTime when, std::function<void()> task) {
    const platform::TimerId id = nextId_++;
    tasks_.emplace(Key{when, id}, std::move(task));
    dueTimes_.emplace(id, when);
    arm();
    return id;
}

void TimerfdScheduler::cancel(platform::TimerId id) {
    const auto found = dueTimes_.find(id);
    if (found == dueTimes_.end()) return;
    tasks_.erase(Key{found->second, id});
    dueTimes_.erase(found);
    arm();
}

void TimerfdScheduler::runDue() {
    if (fd_ >= 0) drain(fd_);
    armedFor_ = MonotonicTime{-1};
    while (!tasks_.empty() && tasks_.begin()->first.first <= now()) {
        auto node = tasks_.extract(tasks_.begin());
        dueTimes_.erase(node.key().second);
        node.mapped()();
    }
    arm();
}

void TimerfdScheduler::arm() {
    if (fd_ < 0) return;
    // The earliest moment, or zero to disarm; a moment at or before the epoch still fires.
    MonotonicTime due{0};
    if (!tasks_.empty()) due = std::max(tasks_.begin()->first.first, MonotonicTime{1});
    if (due == armedFor_) return;
    itimerspec spec{};
    spec.it_value = toTimespec(due);
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    armedFor_ = due;
}

}  // namespace km::gtk
