#pragma once

#include <chrono>

#include "platform/Scheduler.h"

namespace km::platform {

// How long before a step's moment an input thread's timer wakes it, so that the rest is waited
// out awake and the step leaves on time. One rule for every backend: wake this much ahead of
// the earliest task, and never sleep once it is nearer than that.
struct WakeAhead {
    std::chrono::nanoseconds margin{};
    // When to wake for a task due at `due`.
    MonotonicTime wakeFor(MonotonicTime due) const { return due - margin; }
    bool isNear(MonotonicTime due, MonotonicTime now) const { return due - now <= margin; }
};

// The margins differ because the timers do (bench/RESULTS.md has the runs): a timerfd that the
// X11 thread sleeps on to the moment itself woke it 60-590 µs late (medians of four sequences),
// and 300 µs ahead brought each step to its moment; a high-resolution waitable timer under Wine
// fires up to about a millisecond late, and with 1500 µs ahead the steps left 30-110 µs after
// their moment (medians).
inline constexpr WakeAhead kTimerfdWakeAhead{std::chrono::microseconds{300}};
inline constexpr WakeAhead kWaitableTimerWakeAhead{std::chrono::microseconds{1500}};

}  // namespace km::platform
