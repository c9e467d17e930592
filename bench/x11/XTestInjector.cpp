// The injecting side of the end-to-end benchmark (bench/run-wine.sh): presses keys at the X
// server with XTest, each stamped on a Linux clock just before its request goes out, and
// matches the stamps with the arrivals that key_target.exe noted on QueryPerformanceCounter,
// which Wine reads from the same clock (the calibrate command shows which one).
//   xtest_injector calibrate <file> <n>       asks key_target --clock <file> <n> for n readings
//                                             of its counter through the page of the file
//                                             (bench/ClockExchange.h) and prints the clock
//                                             they follow
//   xtest_injector header
//   xtest_injector latency <name> <log> <key> <vk> <count> <interval ms>
//                                             one row: key pressed at the X server → its
//                                             WM_KEYDOWN <vk> in the target
//   xtest_injector gaps <name> <log> <key> <vk,vk,..> <pause ms,..> <count> <interval ms>
//                                             one row: the gap between the WM_KEYDOWN arrivals
//                                             of successive steps minus the pause between them
//   xtest_injector first <log> <key> <vk> <samples file>
//                                             one press; its span is appended to the file
//   xtest_injector row <name> <samples file> <starts>
//                                             one row of the spans `first` appended
// The clock is CLOCK_MONOTONIC unless KM_BENCH_CLOCK=raw asks for CLOCK_MONOTONIC_RAW.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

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

#include "bench/ClockExchange.h"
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

// One press, its span appended to a file of samples (the first key after a start, one start
// at a time); a press with no answer appends nothing.
int first(char** argv) {
    const std::string log = argv[0], key = argv[1], samplesFile = argv[3];
    const long vk = std::strtol(argv[2], nullptr, 10);
    const auto stamps = press(key, 1, 100);
    if (!stamps) return 1;
    const auto perPress = arrivalsPerPress(*stamps, readArrivals(log), {vk});
    if (perPress[0].empty()) return 0;
    std::ofstream samples(samplesFile, std::ios::app);
    samples << static_cast<double>(perPress[0].front().at - stamps->front()) / 1000.0 << "\n";
    return samples ? 0 : 1;
}

// The row of a file of samples that `first` wrote over `starts` starts.
int row(char** argv) {
    const std::string name = argv[0];
    std::ifstream samples(argv[1]);
    std::vector<double> spans;
    for (double span = 0; samples >> span;) spans.push_back(span);
    const auto starts = static_cast<std::size_t>(std::strtol(argv[2], nullptr, 10));
    noteMissing(name, starts > spans.size() ? starts - spans.size() : 0, starts);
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

struct ClockSample {
    Nanoseconds monotonicBefore, rawBefore, counter, rawAfter, monotonicAfter;
};

// The counter's readings, each asked for between two readings of both Linux clocks; nullopt
// when key_target stops answering.
std::optional<std::vector<ClockSample>> exchangeReadings(const char* path, long count) {
    const int file = open(path, O_RDWR);
    if (file < 0) return std::nullopt;
    void* page =
        mmap(nullptr, km::bench::kClockExchangeBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    if (page == MAP_FAILED) return std::nullopt;
    auto* exchange = static_cast<km::bench::ClockExchange*>(page);
    std::vector<ClockSample> samples;
    for (long i = 1; i <= count; ++i) {
        ClockSample sample{};
        sample.monotonicBefore = readClock(CLOCK_MONOTONIC);
        sample.rawBefore = readClock(CLOCK_MONOTONIC_RAW);
        exchange->request.store(static_cast<std::uint64_t>(i), std::memory_order_release);
        // The first answer waits for Wine to start the target.
        const Nanoseconds giveUp = sample.rawBefore + (i == 1 ? 60 : 5) * 1'000'000'000LL;
        while (exchange->answer.load(std::memory_order_acquire) != static_cast<std::uint64_t>(i)) {
            if (readClock(CLOCK_MONOTONIC_RAW) > giveUp) {
                munmap(page, km::bench::kClockExchangeBytes);
                return std::nullopt;
            }
        }
        sample.counter = exchange->counterNanoseconds.load(std::memory_order_relaxed);
        sample.rawAfter = readClock(CLOCK_MONOTONIC_RAW);
        sample.monotonicAfter = readClock(CLOCK_MONOTONIC);
        samples.push_back(sample);
    }
    munmap(page, km::bench::kClockExchangeBytes);
    return samples;
}

// A clock the counter follows has each reading between the clock's readings around its request
// (within the counter's 100 ns steps and Wine's conversion); the tightest exchanges decide, so
// that a machine under load, which widens the others, cannot blur the answer.
int calibrate(const char* path, long count) {
    auto samples = exchangeReadings(path, count);
    if (!samples || samples->empty()) {
        std::fprintf(stderr, "xtest_injector: key_target did not answer the clock check\n");
        return 1;
    }
    std::sort(samples->begin(), samples->end(), [](const ClockSample& a, const ClockSample& b) {
        return a.rawAfter - a.rawBefore < b.rawAfter - b.rawBefore;
    });
    const std::size_t tight = std::max<std::size_t>(1, samples->size() / 10);
    constexpr Nanoseconds kSlack = 1'000;
    std::size_t insideMonotonic = 0, insideRaw = 0;
    std::vector<double> spans, fromMonotonic, fromRaw;
    for (std::size_t i = 0; i < tight; ++i) {
        const ClockSample& s = (*samples)[i];
        if (s.counter >= s.monotonicBefore - kSlack && s.counter <= s.monotonicAfter + kSlack)
            ++insideMonotonic;
        if (s.counter >= s.rawBefore - kSlack && s.counter <= s.rawAfter + kSlack) ++insideRaw;
        spans.push_back(static_cast<double>(s.rawAfter - s.rawBefore) / 1000.0);
        fromMonotonic.push_back(static_cast<double>(s.counter - s.monotonicBefore) / 1000.0);
        fromRaw.push_back(static_cast<double>(s.counter - s.rawBefore) / 1000.0);
    }
    std::printf(
        "QueryPerformanceCounter through shared memory, the tightest %zu of %zu exchanges "
        "(request to answer, median %.2f µs): counter − clock at the request, median "
        "CLOCK_MONOTONIC %.2f µs (%zu inside), CLOCK_MONOTONIC_RAW %.2f µs (%zu inside)\n",
        tight, samples->size(), km::bench::summarise(spans).median,
        km::bench::summarise(fromMonotonic).median, insideMonotonic,
        km::bench::summarise(fromRaw).median, insideRaw);
    // Both inside: the two clocks agree within a microsecond here, and either serves.
    if (insideRaw == tight) {
        std::printf("clock raw\n");
    } else if (insideMonotonic == tight) {
        std::printf("clock monotonic\n");
    } else {
        std::printf("clock unknown\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "calibrate") == 0)
        return calibrate(argv[2], std::strtol(argv[3], nullptr, 10));
    if (argc >= 2 && std::strcmp(argv[1], "header") == 0) {
        km::bench::printTableHeader("span (end to end, under Wine)");
        return 0;
    }
    if (argc == 8 && std::strcmp(argv[1], "latency") == 0) return latency(argv + 2);
    if (argc == 9 && std::strcmp(argv[1], "gaps") == 0) return gaps(argv + 2);
    if (argc == 6 && std::strcmp(argv[1], "first") == 0) return first(argv + 2);
    if (argc == 5 && std::strcmp(argv[1], "row") == 0) return row(argv + 2);
    std::fprintf(stderr, "usage: see the head of bench/x11/XTestInjector.cpp\n");
    return 2;
}
