// The Windows benchmark, run under Wine by bench/run-wine.sh: hotkey-to-synthesis latency with
// physical presses, then the scheduling error of pauses. Prints tables; nothing passes or fails
// on time. `--quick` runs a tenth of the presses and repetitions.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bench/win32/HotkeyLatency.h"
#include "bench/win32/PauseErrors.h"

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::printf("== performance counter %lld Hz\n", frequency.QuadPart);
    std::printf("== hotkey to first synthesis request, physical presses\n");
    km::bench::runHotkeyLatency(quick ? 5 : 50);
    std::printf("== scheduling error on Win32Scheduler\n");
    km::bench::runPauseErrors(quick ? 10 : 1);
    return 0;
}
