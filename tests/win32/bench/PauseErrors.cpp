// Scheduling error on Win32Scheduler: for every synthesis request of a sequence, the moment it
// was made minus the moment the sequence asks for, counted from the sequence's start (taken
// just before the notification handler is called). The requests are timed and dropped, so no
// key reaches the desktop; the message loop is the one the program runs between tasks.
#include "tests/win32/bench/PauseErrors.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "bench/BenchRig.h"
#include "bench/PauseScenarios.h"
#include "bench/Summary.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "tests/win32/bench/MessagePump.h"

namespace km::bench {

namespace {

// Runs this thread's message loop until the sequence has ended.
void playToEnd(const PauseScenario& scenario) {
    const auto timeoutMs = static_cast<unsigned>(scenario.ideal.back().count()) + 5000;
    if (!pumpUntil(scenario.idle, timeoutMs)) {
        std::fprintf(stderr, "%s: still playing after %u ms\n", scenario.name.c_str(), timeoutMs);
    }
    // A short gap so that one repetition's tail does not run into the next one's start.
    Sleep(2);
}

}  // namespace

void runPauseErrors(int scale) {
    win32::Win32Scheduler scheduler;
    SilentKeys silent;
    RecordingKeys keys{[&scheduler] { return scheduler.now(); }, silent};
    const win32::Win32TextCodec codec{};
    RemapRig remap{codec, keys, scheduler};
    MacroRig macro1{keys, scheduler, "1"};
    MacroRig macro10{keys, scheduler, "10"};
    MacroRig macro100{keys, scheduler, "100"};

    printTableHeader("scenario");
    for (PauseScenario scenario : pauseScenarios(remap, macro1, macro10, macro100)) {
        scenario.repetitions = std::max(1, scenario.repetitions / scale);
        printTableRow(scenario.name, summarise(pauseErrors(scenario, scheduler, keys, playToEnd)));
    }
}

}  // namespace km::bench
