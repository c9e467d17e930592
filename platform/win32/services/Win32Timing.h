#pragma once

#include <windows.h>

#include "platform/Scheduler.h"

namespace km::win32 {

// The performance counter as a monotonic time.
platform::MonotonicTime performanceNow();

// A waitable timer that keeps to the millisecond. Where the system lacks high-resolution
// waitable timers (before Windows 10 1803) the whole system's timer is raised to 1 ms for the
// timer's lifetime instead, which ordinary waitable timers then follow.
class PreciseTimer {
  public:
    PreciseTimer();
    ~PreciseTimer();
    PreciseTimer(const PreciseTimer&) = delete;
    PreciseTimer& operator=(const PreciseTimer&) = delete;

    // nullptr when the system gave no timer.
    HANDLE get() const { return timer_; }

  private:
    HANDLE timer_ = nullptr;
    bool raisedTimerResolution_ = false;
};

}  // namespace km::win32
