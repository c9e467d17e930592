#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace km::platform {

// Time on a monotonic clock, counted from an origin of the scheduler's choosing.
using MonotonicTime = std::chrono::nanoseconds;

using TimerId = std::uint64_t;

// Timed steps on the thread that owns the scheduler: the input thread's scheduler
// (InputServices) runs the steps of key sequences, the user-interface thread's runs the
// windows' timed work. Nothing in the program sleeps: a pause is a task scheduled for a later
// moment, and the thread keeps handling its events meanwhile.
//
// Contract: a task runs once, on the scheduler's thread, no earlier than `when`; tasks that are
// due together run in order of `when`, then in the order they were scheduled. A task may
// schedule further tasks. A user-interface thread's tasks keep running while a modal window or
// a message box is open.
class Scheduler {
  public:
    virtual ~Scheduler() = default;
    virtual MonotonicTime now() const = 0;
    virtual TimerId callAt(MonotonicTime when, std::function<void()> task) = 0;
    virtual void cancel(TimerId id) = 0;
};

}  // namespace km::platform
