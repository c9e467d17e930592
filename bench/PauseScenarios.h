#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchRig.h"
#include "platform/Scheduler.h"

namespace km::bench {

// One sequence whose pauses are measured: the moments its requests should be made at, counted
// from its start, and how to set it off and see that it has ended.
struct PauseScenario {
    std::string name;
    std::vector<std::chrono::milliseconds> ideal;
    int repetitions = 0;
    std::function<void()> trigger;
    std::function<bool()> idle;
};

// The jump kick, the sequential combination and a ten-step macro at 1, 10 and 100 ms, played by
// rigs the caller owns (each macro rig with its own delay).
std::vector<PauseScenario> pauseScenarios(RemapRig& remap, MacroRig& macro1, MacroRig& macro10,
                                          MacroRig& macro100);

// Plays the scenario's repetitions, each to its end by `playToEnd` (which runs the scheduler's
// loop), and gives the error of every request in µs: its moment minus the one it should have.
std::vector<double> pauseErrors(const PauseScenario& scenario, const platform::Scheduler& scheduler,
                                RecordingKeys& keys,
                                const std::function<void(const PauseScenario&)>& playToEnd);

}  // namespace km::bench
