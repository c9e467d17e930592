// How late LoopScheduler on the real monotonic clock makes each sendKeys call of a sequence: the
// moment of the call minus its planned moment (the sequence's start plus the waits before it),
// the keys dropped there, the immediate first call of each sequence included.
// Prints one table row per scenario. `--quick` runs a tenth of the repetitions.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "bench/BenchRig.h"
#include "bench/PauseScenarios.h"
#include "bench/Summary.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/LoopScheduler.h"

namespace km::bench {
namespace {

int run(bool quick) {
    platform::LoopScheduler scheduler;
    SilentKeys silent;
    RecordingKeys keys{[&scheduler] { return scheduler.now(); }, silent};
    const platform::IconvGbkCodec codec{};
    RemapRig remap{codec, keys, scheduler};
    MacroRig macro1{keys, scheduler, "1"};
    MacroRig macro10{keys, scheduler, "10"};
    MacroRig macro100{keys, scheduler, "100"};

    // The loop returns when nothing is left to run: the sequence has ended.
    const auto playToEnd = [&scheduler](const PauseScenario&) {
        scheduler.run();
        // A short gap so that one repetition's tail does not run into the next one's start.
        std::this_thread::sleep_for(std::chrono::milliseconds{2});
    };
    printTableHeader("sendKeys call − planned moment");
    for (PauseScenario scenario : pauseScenarios(remap, macro1, macro10, macro100)) {
        if (quick) scenario.repetitions = std::max(1, scenario.repetitions / 10);
        printTableRow(scenario.name, summarise(pauseErrors(scenario, scheduler, keys, playToEnd)));
    }
    return 0;
}

}  // namespace
}  // namespace km::bench

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    return km::bench::run(quick);
}
