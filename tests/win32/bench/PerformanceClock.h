#pragma once

#include "platform/Scheduler.h"

namespace km::bench {

// The performance counter as a monotonic time, read first thing wherever a moment is noted.
platform::MonotonicTime performanceNow();

}  // namespace km::bench
