// The input thread's timer on its own: for every sendKeys call of a sequence, the moment it was
// made minus the moment the sequence plans for it, counted from the sequence's start (taken
// just before the press is handed to the engine), the immediate first call included. The calls
// are timed and dropped before SendInput, so no key reaches the desktop; the loop waits on the
// scheduler's waitable timer as the input thread's message loop does.
#include "bench/wine/PauseErrors.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "bench/BenchRig.h"
#include "bench/PauseScenarios.h"
#include "bench/Summary.h"
#include "platform/win32/services/InputThreadScheduler.h"
#include "platform/win32/services/Win32TextCodec.h"

namespace km::bench {

namespace {

// Runs the scheduler's due tasks whenever its timer fires, until the sequence has ended.
void playToEnd(win32::InputThreadScheduler& scheduler, const PauseScenario& scenario) {
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(scenario.ideal.back().count()) + 5000;
    while (!scenario.idle()) {
        if (GetTickCount64() >= deadline) {
            std::fprintf(stderr, "%s: still playing at the deadline\n", scenario.name.c_str());
            break;
        }
        WaitForSingleObject(scheduler.timer(), 100);
        scheduler.runDueTasks();
    }
    // A short gap so that one repetition's tail does not run into the next one's start.
    Sleep(2);
}

}  // namespace

void runPauseErrors(int scale) {
    win32::InputThreadScheduler scheduler;
    SilentKeys silent;
    RecordingKeys keys{[&scheduler] { return scheduler.now(); }, silent};
    const win32::Win32TextCodec codec{};
    RemapRig remap{codec, keys, scheduler};
    MacroRig macro1{keys, scheduler, "1"};
    MacroRig macro10{keys, scheduler, "10"};
    MacroRig macro100{keys, scheduler, "100"};

    printTableHeader("sendKeys call − planned moment");
    for (PauseScenario scenario : pauseScenarios(remap, macro1, macro10, macro100)) {
        scenario.repetitions = std::max(1, scenario.repetitions / scale);
        printTableRow(scenario.name,
                      summarise(pauseErrors(scenario, scheduler, keys, [&](const PauseScenario& s) {
                          playToEnd(scheduler, s);
                      })));
    }
}

}  // namespace km::bench
