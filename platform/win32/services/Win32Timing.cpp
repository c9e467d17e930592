#include "platform/win32/services/Win32Timing.h"

#include <mmsystem.h>

namespace km::win32 {
namespace {

// From Windows 10 1803 on; MinGW's headers do not name it yet.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// Fixed at boot.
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

PreciseTimer::PreciseTimer() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (timer_ != nullptr) return;
    raisedTimerResolution_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

PreciseTimer::~PreciseTimer() {
    if (timer_ != nullptr) CloseHandle(timer_);
    if (raisedTimerResolution_) timeEndPeriod(1);
}

}  // namespace km::win32
