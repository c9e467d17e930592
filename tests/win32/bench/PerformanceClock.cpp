#include "tests/win32/bench/PerformanceClock.h"

#include <windows.h>

namespace km::bench {
namespace {

long long counterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace

platform::MonotonicTime performanceNow() {
    static const long long frequency = counterFrequency();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so that the product cannot overflow.
    const long long seconds = counter.QuadPart / frequency;
    const long long rest = counter.QuadPart % frequency;
    return platform::MonotonicTime(seconds * 1'000'000'000LL + rest * 1'000'000'000LL / frequency);
}

}  // namespace km::bench
