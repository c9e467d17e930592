#pragma once

// The page that the Wine benchmark's clock check shares between xtest_injector (Linux) and
// key_target.exe (under Wine), a file both map: the injector writes a request number, the
// target reads QueryPerformanceCounter and writes it with the same number as its answer. Read
// between two readings of a Linux clock taken around the request, the counter falls between
// them when it follows that clock. No pipe, no scheduler hop: both sides spin.
#include <atomic>
#include <cstdint>

namespace km::bench {

struct ClockExchange {
    std::atomic<std::uint64_t> request{0};
    std::atomic<std::uint64_t> answer{0};
    std::atomic<std::int64_t> counterNanoseconds{0};  // written before `answer`
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "the exchange is read by another process: its atomics must be lock-free");

inline constexpr std::size_t kClockExchangeBytes = 4096;

}  // namespace km::bench
