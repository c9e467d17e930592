// The Windows benchmark's in-process part, run under Wine by bench/run-wine.sh after the end-to-end
// table: how late the input thread's timer makes each sendKeys call of a sequence, keys dropped
// before SendInput, what the first key of a thread costs, and what the option of remapping only
// in our window costs a press. Prints tables; nothing passes or fails on time. `--quick` runs a
// tenth of the repetitions.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bench/wine/FirstKey.h"
#include "bench/wine/OnlyInOurWindow.h"
#include "bench/wine/PauseErrors.h"

namespace {
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
}

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // The input thread's scheduler takes this timer where the system has it, else raises the
    // timer resolution.
    const HANDLE precise =
        CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    std::printf("== performance counter %lld Hz, high-resolution waitable timer %s\n",
                frequency.QuadPart, precise != nullptr ? "available" : "refused");
    if (precise != nullptr) CloseHandle(precise);
    std::printf(
        "== input thread's timer, in process: sendKeys call − planned moment, keys dropped "
        "before SendInput, first call of each sequence included\n");
    km::bench::runPauseErrors(quick ? 10 : 1);
    std::printf(
        "== key synthesis, in process: the first sendKeys call of a new thread, its synthesiser "
        "made on another thread beforehand, beside a new thread's first scan-code mapping\n");
    km::bench::runFirstKey(quick ? 10 : 1);
    std::printf(
        "== only in our window, in process: a key sent into the hook as another program sends "
        "it, to its WM_KEYDOWN at a window of ours in front, the option off beside on\n");
    km::bench::runOnlyInOurWindow(quick ? 10 : 1);
    return 0;
}
