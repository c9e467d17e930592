// Scheduling error on the real monotonic clock: for every synthesis request of a sequence, the
// moment it was made minus the moment the sequence asks for, counted from the sequence's start.
// Prints one table row per scenario. `--quick` runs a tenth of the repetitions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRig.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/LoopScheduler.h"

namespace km::bench {
namespace {

using std::chrono::milliseconds;
using Micros = std::chrono::duration<double, std::micro>;

struct Scenario {
    std::string name;
    std::vector<milliseconds> ideal;  // offsets of the requests from the start
    int repetitions;
    std::function<void()> trigger;
};

struct Summary {
    std::size_t samples = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Summary summarise(std::vector<double> errors) {
    Summary s;
    s.samples = errors.size();
    if (errors.empty()) return s;
    std::sort(errors.begin(), errors.end());
    const auto at = [&](double q) {
        const auto index = static_cast<std::size_t>(q * static_cast<double>(errors.size() - 1));
        return errors[index];
    };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = errors.back();
    return s;
}

std::vector<milliseconds> evenly(int count, milliseconds step) {
    std::vector<milliseconds> offsets;
    for (int i = 0; i < count; ++i) offsets.push_back(step * i);
    return offsets;
}

// Runs the scenario, each repetition to its end, and returns the error of every request in µs.
std::vector<double> measure(const Scenario& scenario, platform::LoopScheduler& scheduler,
                            RecordingKeys& keys) {
    std::vector<double> errors;
    for (int rep = 0; rep < scenario.repetitions; ++rep) {
        keys.clear();
        const platform::MonotonicTime start = scheduler.now();
        scenario.trigger();
        scheduler.run();
        const auto& times = keys.calls();
        if (times.size() != scenario.ideal.size()) {
            std::fprintf(stderr, "%s: %zu requests, expected %zu\n", scenario.name.c_str(),
                         times.size(), scenario.ideal.size());
            continue;
        }
        for (std::size_t i = 0; i < times.size(); ++i) {
            errors.push_back(Micros(times[i] - start - scenario.ideal[i]).count());
        }
        // A short gap so that one repetition's tail does not run into the next one's start.
        std::this_thread::sleep_for(milliseconds{2});
    }
    return errors;
}

int run(bool quick) {
    platform::LoopScheduler scheduler;
    SilentKeys silent;
    RecordingKeys keys{[&scheduler] { return scheduler.now(); }, silent};
    CountingHotkeys hotkeys;
    const platform::IconvGbkCodec codec{};
    RemapRig remap{hotkeys, codec, keys, scheduler};
    MacroRig macro1{hotkeys, keys, scheduler, "1"};
    MacroRig macro10{hotkeys, keys, scheduler, "10"};
    MacroRig macro100{hotkeys, keys, scheduler, "100"};

    const std::vector<Scenario> scenarios = {
        {"jump kick (0/50/350 ms)",
         {milliseconds{0}, milliseconds{50}, milliseconds{350}},
         40,
         [&] { remap.remap().onHotkeyNotification(remap.idOfEntry(2)); }},
        {"sequential combo (0/100/200 ms)", evenly(3, milliseconds{100}), 50,
         [&] { remap.remap().onHotkeyNotification(remap.idOfEntry(12)); }},
        {"macro, delay 1 ms", evenly(10, milliseconds{1}), 200,
         [&] { macro1.playback().onMacroHotkey(macro1.idOfMacro(1)); }},
        {"macro, delay 10 ms", evenly(10, milliseconds{10}), 50,
         [&] { macro10.playback().onMacroHotkey(macro10.idOfMacro(1)); }},
        {"macro, delay 100 ms", evenly(10, milliseconds{100}), 12,
         [&] { macro100.playback().onMacroHotkey(macro100.idOfMacro(1)); }},
    };

    std::printf("%-34s %8s %12s %12s %12s\n", "scenario", "samples", "median µs", "p99 µs",
                "max µs");
    for (Scenario scenario : scenarios) {
        if (quick) scenario.repetitions = std::max(1, scenario.repetitions / 10);
        const Summary s = summarise(measure(scenario, scheduler, keys));
        std::printf("%-34s %8zu %12.1f %12.1f %12.1f\n", scenario.name.c_str(), s.samples, s.median,
                    s.p99, s.max);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace
}  // namespace km::bench

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    return km::bench::run(quick);
}
