#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "engine/KeySequence.h"
#include "platform/Scheduler.h"

namespace km::engine {

// One step of a combination as planned: its keys (one for a tap, two or three for a chord) and
// when it is due, in milliseconds from the trigger's press (the waits before it).
struct PlannedStep {
    std::array<HotkeyValue, 3> keys{};
    std::size_t keyCount = 1;
    std::chrono::milliseconds at{0};

    std::span<const HotkeyValue> sent() const { return {keys.data(), keyCount}; }
    friend bool operator==(const PlannedStep&, const PlannedStep&) = default;
};

// What one trigger press started: a remap action's sequence or a macro's ten steps.
struct CombinationPlan {
    platform::MonotonicTime pressed{};  // on the clock of the input thread's scheduler
    std::vector<PlannedStep> steps;
    friend bool operator==(const CombinationPlan&, const CombinationPlan&) = default;
};

CombinationPlan planOf(platform::MonotonicTime pressed, std::span<const KeyStep> steps);

// Told on the input thread of each combination as it starts, before its first key goes out.
// It hands the plan on by value and returns at once: it never waits for another thread.
using PlanListener = std::function<void(CombinationPlan)>;

}  // namespace km::engine
