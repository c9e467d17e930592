// Time from a press handed to the remap handler (as the input thread's hook hands it over) to the
// first sendKeys call it makes, per kind of action; the keys are dropped there. The engine runs
// on the virtual clock; only the span up to that first call is timed, on the real monotonic
// clock, so the later steps of a sequence cost nothing here.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchRig.h"
#include "platform/fake/FakeScheduler.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/LoopScheduler.h"

namespace km::bench {
namespace {

using Seconds = std::chrono::duration<double>;

const platform::LoopScheduler kRealClock;

platform::MonotonicTime realNow() {
    return kRealClock.now();
}

void remapAction(benchmark::State& state, std::size_t entry) {
    fake::FakeScheduler scheduler;
    SilentKeys silent;
    RecordingKeys keys{realNow, silent};
    const platform::IconvGbkCodec codec{};
    RemapRig rig{codec, keys, scheduler};
    for (auto _ : state) {
        keys.clear();
        const platform::MonotonicTime start = realNow();
        rig.pressEntry(entry);
        state.SetIterationTime(Seconds(keys.calls().front() - start).count());
        scheduler.runAll();
    }
}

void macro(benchmark::State& state) {
    fake::FakeScheduler scheduler;
    SilentKeys silent;
    RecordingKeys keys{realNow, silent};
    MacroRig rig{keys, scheduler, "10"};
    for (auto _ : state) {
        keys.clear();
        const platform::MonotonicTime start = realNow();
        rig.pressMacro(1);
        state.SetIterationTime(Seconds(keys.calls().front() - start).count());
        scheduler.runAll();
    }
}

// Trigger-table entries: 1 attack, 3 jump kick, 9 right dash, 11 chord row 1, 13 sequence row 1.
BENCHMARK_CAPTURE(remapAction, single_tap, 0)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(remapAction, jump_kick, 2)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(remapAction, dash, 8)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(remapAction, chord_combo, 10)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(remapAction, sequential_combo, 12)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(macro)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace km::bench

BENCHMARK_MAIN();
