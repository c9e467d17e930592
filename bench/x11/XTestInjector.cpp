// The injecting side of the end-to-end benchmark (bench/run-wine.sh): presses keys at the X
// server with XTest, each stamped on a Linux clock just before its request goes out, and
// matches the stamps with the arrivals that key_target.exe noted on QueryPerformanceCounter,
// which Wine reads from the same clock (the calibrate command shows which one).
//   xtest_injector calibrate                  reads counter readings (key_target --clock)
//                                             on stdin and prints the clock they follow
//   xtest_injector header
//   xtest_injector latency <name> <log> <key> <vk> <count> <interval ms>
//                                             one row: key pressed at the X server → its
//                                             WM_KEYDOWN <vk> in the target
//   xtest_injector gaps <name> <log> <key> <vk,vk,..> <pause ms,..> <count> <interval ms>
//                                             one row: the gap between the WM_KEYDOWN arrivals
//                                             of successive steps minus the pause between them
// The clock is CLOCK_MONOTONIC unless KM_BENCH_CLOCK=raw asks for CLOCK_MONOTONIC_RAW.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Summary.h"

namespace {

using Nanoseconds = long long;

clockid_t benchClock() {
    const char* chosen = std::getenv("KM_BENCH_CLOCK");
    return chosen != nullptr && std::strcmp(chosen, "raw") == 0 ? CLOCK_MONOTONIC_RAW
                                                                : CLOCK_MONOTONIC;
}

Nanoseconds readClock(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<Nanoseconds>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Sleeps on CLOCK_MONOTONIC, which can be slept on; CLOCK_MONOTONIC_RAW cannot, and only its
// stamps matter.
void sleepFor(Nanoseconds span) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    const Nanoseconds when =
        static_cast<Nanoseconds>(at.tv_sec) * 1'000'000'000LL + at.tv_nsec + span;
    at.tv_sec = static_cast<time_t>(when / 1'000'000'000LL);
    at.tv_nsec = static_cast<long>(when % 1'000'000'000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

struct Arrival {
    unsigned vk;
    Nanoseconds at;
};

// The key-downs of key_target's log: "down <vk> <scan> <extended> <ms>.<six decimals>".
std::vector<Arrival> readArrivals(const std::string& path) {
    std::vector<Arrival> arrivals;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        std::string kind, scan, extended, ms;
        unsigned vk = 0;
        if (!(fields >> kind >> vk >> scan >> extended >> ms) || kind != "down") continue;
        const auto point = ms.find('.');
        if (point == std::string::npos || ms.size() - point != 7) continue;
        const Nanoseconds at =
            std::strtoll(ms.substr(0, point).c_str(), nullptr, 10) * 1'000'000LL +
            std::strtoll(ms.substr(point + 1).c_str(), nullptr, 10);
        arrivals.push_back({vk, at});
    }
    return arrivals;
}

std::vector<long> numbers(const std::string& list) {
    std::vector<long> values;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::strtol(item.c_str(), nullptr, 10));
    return values;
}

// Presses `key` `count` times, `intervalMs` apart, each held 10 ms; the stamps of the presses.
std::optional<std::vector<Nanoseconds>> press(const std::string& key, long count, long intervalMs) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const KeySym symbol = XStringToKeysym(key.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0 || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    const clockid_t clock = benchClock();
    std::vector<Nanoseconds> stamps;
    sleepFor(200'000'000LL);
    for (long i = 0; i < count; ++i) {
        stamps.push_back(readClock(clock));
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XFlush(display);
        sleepFor(10'000'000LL);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        sleepFor((intervalMs - 10) * 1'000'000LL);
    }
    XSync(display, False);
    XCloseDisplay(display);
    sleepFor(500'000'000LL);  // the last answer, and its sequence, arrive
    return stamps;
}

// The arrivals of the keys from `vks` between each stamp and the next.
std::vector<std::vector<Arrival>> arrivalsPerPress(const std::vector<Nanoseconds>& stamps,
                                                   const std::vector<Arrival>& arrivals,
                                                   const std::vector<long>& vks) {
    std::vector<std::vector<Arrival>> perPress(stamps.size());
    for (const Arrival& arrival : arrivals) {
        if (std::find(vks.begin(), vks.end(), static_cast<long>(arrival.vk)) == vks.end()) continue;
        const auto after = std::upper_bound(stamps.begin(), stamps.end(), arrival.at);
        if (after == stamps.begin()) continue;
        perPress[static_cast<std::size_t>(after - stamps.begin() - 1)].push_back(arrival);
    }
    return perPress;
}

void noteMissing(const std::string& name, std::size_t missing, std::size_t of) {
    if (missing > 0)
        std::fprintf(stderr, "%s: %zu of %zu presses got no answer\n", name.c_str(), missing, of);
}

int latency(char** argv) {
    const std::string name = argv[0], log = argv[1], key = argv[2];
    const long vk = std::strtol(argv[3], nullptr, 10);
    const auto stamps =
        press(key, std::strtol(argv[4], nullptr, 10), std::strtol(argv[5], nullptr, 10));
    if (!stamps) return 1;
    const auto perPress = arrivalsPerPress(*stamps, readArrivals(log), {vk});
    std::vector<double> spans;
    for (std::size_t i = 0; i < stamps->size(); ++i) {
        if (perPress[i].empty()) continue;
        spans.push_back(static_cast<double>(perPress[i].front().at - (*stamps)[i]) / 1000.0);
    }
    noteMissing(name, stamps->size() - spans.size(), stamps->size());
    km::bench::printTableRow(name, km::bench::summarise(spans));
    return 0;
}

int gaps(char** argv) {
    const std::string name = argv[0], log = argv[1], key = argv[2];
    const std::vector<long> vks = numbers(argv[3]);
    const std::vector<long> pauses = numbers(argv[4]);
    const auto stamps =
        press(key, std::strtol(argv[5], nullptr, 10), std::strtol(argv[6], nullptr, 10));
    if (!stamps || vks.size() != pauses.size() + 1) return 1;
    const auto perPress = arrivalsPerPress(*stamps, readArrivals(log), vks);
    std::vector<double> errors;
    std::size_t incomplete = 0;
    for (const auto& steps : perPress) {
        if (steps.size() != vks.size()) {
            ++incomplete;
            continue;
        }
        for (std::size_t s = 1; s < steps.size(); ++s) {
            const Nanoseconds gap = steps[s].at - steps[s - 1].at;
            errors.push_back(static_cast<double>(gap - pauses[s - 1] * 1'000'000LL) / 1000.0);
        }
    }
    noteMissing(name, incomplete, stamps->size());
    km::bench::printTableRow(name, km::bench::summarise(errors));
    return 0;
}

// The smallest of (clock − counter) over the readings: the pipe's delay at least, so a clock
// that the counter follows shows a small positive offset, any other a large one.
int calibrate() {
    Nanoseconds bestMonotonic = 0, bestRaw = 0;
    bool first = true;
    std::string line;
    while (std::getline(std::cin, line)) {
        const Nanoseconds counter = std::strtoll(line.c_str(), nullptr, 10);
        const Nanoseconds monotonic = readClock(CLOCK_MONOTONIC) - counter;
        const Nanoseconds raw = readClock(CLOCK_MONOTONIC_RAW) - counter;
        if (first || monotonic < bestMonotonic) bestMonotonic = monotonic;
        if (first || raw < bestRaw) bestRaw = raw;
        first = false;
    }
    if (first) return 1;
    std::printf(
        "QueryPerformanceCounter minus the Linux clocks, smallest over the readings: "
        "CLOCK_MONOTONIC %.1f µs, CLOCK_MONOTONIC_RAW %.1f µs\n",
        static_cast<double>(bestMonotonic) / 1000.0, static_cast<double>(bestRaw) / 1000.0);
    const auto follows = [](Nanoseconds offset) { return offset >= 0 && offset < 2'000'000; };
    if (follows(bestMonotonic)) {
        std::printf("clock monotonic\n");
    } else if (follows(bestRaw)) {
        std::printf("clock raw\n");
    } else {
        std::printf("clock unknown\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "calibrate") == 0) return calibrate();
    if (argc >= 2 && std::strcmp(argv[1], "header") == 0) {
        km::bench::printTableHeader("span (end to end, under Wine)");
        return 0;
    }
    if (argc == 8 && std::strcmp(argv[1], "latency") == 0) return latency(argv + 2);
    if (argc == 9 && std::strcmp(argv[1], "gaps") == 0) return gaps(argv + 2);
    std::fprintf(stderr, "usage: see the head of bench/x11/XTestInjector.cpp\n");
    return 2;
}
