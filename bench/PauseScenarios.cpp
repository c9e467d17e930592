#include "bench/PauseScenarios.h"

#include <cstdio>

#include "bench/Summary.h"

namespace km::bench {

namespace {

using std::chrono::milliseconds;

std::vector<milliseconds> evenly(int count, milliseconds step) {
    std::vector<milliseconds> offsets;
    for (int i = 0; i < count; ++i) offsets.push_back(step * i);
    return offsets;
}

// Trigger-table entries (from 0): 2 is the jump kick, 12 the first sequential combination.
constexpr std::size_t kJumpKickEntry = 2;
constexpr std::size_t kSequentialEntry = 12;

PauseScenario macroScenario(const char* name, MacroRig& rig, milliseconds delay, int repetitions) {
    return {name, evenly(10, delay), repetitions, [&rig] { rig.pressMacro(1); },
            [&rig] { return rig.idle(); }};
}

}  // namespace

std::vector<PauseScenario> pauseScenarios(RemapRig& remap, MacroRig& macro1, MacroRig& macro10,
                                          MacroRig& macro100) {
    const auto remapEntry = [&remap](std::size_t entry) {
        return [&remap, entry] { remap.pressEntry(entry); };
    };
    const auto remapIdle = [&remap] { return remap.idle(); };
    return {
        {"jump kick (0/50/350 ms)",
         {milliseconds{0}, milliseconds{50}, milliseconds{350}},
         40,
         remapEntry(kJumpKickEntry),
         remapIdle},
        {"sequential combo (0/100/200 ms)", evenly(3, milliseconds{100}), 50,
         remapEntry(kSequentialEntry), remapIdle},
        macroScenario("macro, delay 1 ms", macro1, milliseconds{1}, 200),
        macroScenario("macro, delay 10 ms", macro10, milliseconds{10}, 50),
        macroScenario("macro, delay 100 ms", macro100, milliseconds{100}, 12),
    };
}

std::vector<double> pauseErrors(const PauseScenario& scenario, const platform::Scheduler& scheduler,
                                RecordingKeys& keys,
                                const std::function<void(const PauseScenario&)>& playToEnd) {
    std::vector<double> errors;
    for (int rep = 0; rep < scenario.repetitions; ++rep) {
        keys.clear();
        const platform::MonotonicTime start = scheduler.now();
        scenario.trigger();
        playToEnd(scenario);
        const auto& times = keys.calls();
        if (times.size() != scenario.ideal.size()) {
            std::fprintf(stderr, "%s: %zu requests, expected %zu\n", scenario.name.c_str(),
                         times.size(), scenario.ideal.size());
            continue;
        }
        for (std::size_t i = 0; i < times.size(); ++i) {
            errors.push_back(microseconds(times[i] - start - scenario.ideal[i]));
        }
    }
    return errors;
}

}  // namespace km::bench
