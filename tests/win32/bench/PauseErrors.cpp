// Scheduling error on Win32Scheduler: for every synthesis request of a sequence, the moment it
// was made minus the moment the sequence asks for, counted from the sequence's start (taken
// just before the notification handler is called). The requests are timed and dropped, so no
// key reaches the desktop; the message loop is the one the program runs between tasks.
#include "tests/win32/bench/PauseErrors.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchRig.h"
#include "platform/win32/Win32Scheduler.h"
#include "platform/win32/Win32TextCodec.h"
#include "tests/win32/bench/MessagePump.h"
#include "tests/win32/bench/Summary.h"

namespace km::bench {
namespace {

using std::chrono::milliseconds;

struct Scenario {
    std::string name;
    std::vector<milliseconds> ideal;  // offsets of the requests from the start
    int repetitions;
    std::function<void()> trigger;
    std::function<bool()> idle;
};

std::vector<milliseconds> evenly(int count, milliseconds step) {
    std::vector<milliseconds> offsets;
    for (int i = 0; i < count; ++i) offsets.push_back(step * i);
    return offsets;
}

// Runs the scenario, each repetition to its end, and returns the error of every request in µs.
std::vector<double> measure(const Scenario& scenario, win32::Win32Scheduler& scheduler,
                            RecordingKeys& keys) {
    std::vector<double> errors;
    const auto timeoutMs = static_cast<unsigned>(scenario.ideal.back().count()) + 5000;
    for (int rep = 0; rep < scenario.repetitions; ++rep) {
        keys.clear();
        const platform::MonotonicTime start = scheduler.now();
        scenario.trigger();
        if (!pumpUntil(scenario.idle, timeoutMs)) {
            std::fprintf(stderr, "%s: still playing after %u ms\n", scenario.name.c_str(),
                         timeoutMs);
        }
        const auto& times = keys.calls();
        if (times.size() != scenario.ideal.size()) {
            std::fprintf(stderr, "%s: %zu requests, expected %zu\n", scenario.name.c_str(),
                         times.size(), scenario.ideal.size());
            continue;
        }
        for (std::size_t i = 0; i < times.size(); ++i)
            errors.push_back(microseconds(times[i] - start - scenario.ideal[i]));
        // A short gap so that one repetition's tail does not run into the next one's start.
        Sleep(2);
    }
    return errors;
}

}  // namespace

void runPauseErrors(int scale) {
    win32::Win32Scheduler scheduler;
    SilentKeys silent;
    RecordingKeys keys{[&scheduler] { return scheduler.now(); }, silent};
    CountingHotkeys hotkeys;
    const win32::Win32TextCodec codec{};
    RemapRig remap{hotkeys, codec, keys, scheduler};
    MacroRig macro1{hotkeys, keys, scheduler, "1"};
    MacroRig macro10{hotkeys, keys, scheduler, "10"};
    MacroRig macro100{hotkeys, keys, scheduler, "100"};

    // Trigger-table entries: 3 jump kick, 13 sequence row 1.
    const std::vector<Scenario> scenarios = {
        {"jump kick (0/50/350 ms)",
         {milliseconds{0}, milliseconds{50}, milliseconds{350}},
         40,
         [&] { remap.remap().onHotkeyNotification(remap.idOfEntry(2)); },
         [&] { return remap.idle(); }},
        {"sequential combo (0/100/200 ms)", evenly(3, milliseconds{100}), 50,
         [&] { remap.remap().onHotkeyNotification(remap.idOfEntry(12)); },
         [&] { return remap.idle(); }},
        {"macro, delay 1 ms", evenly(10, milliseconds{1}), 200,
         [&] { macro1.playback().onMacroHotkey(macro1.idOfMacro(1)); },
         [&] { return macro1.idle(); }},
        {"macro, delay 10 ms", evenly(10, milliseconds{10}), 50,
         [&] { macro10.playback().onMacroHotkey(macro10.idOfMacro(1)); },
         [&] { return macro10.idle(); }},
        {"macro, delay 100 ms", evenly(10, milliseconds{100}), 12,
         [&] { macro100.playback().onMacroHotkey(macro100.idOfMacro(1)); },
         [&] { return macro100.idle(); }},
    };

    printTableHeader("scenario");
    for (Scenario scenario : scenarios) {
        scenario.repetitions = std::max(1, scenario.repetitions / scale);
        printTableRow(scenario.name, summarise(measure(scenario, scheduler, keys)));
    }
}

}  // namespace km::bench
