#include "engine/CombinationPlan.h"

namespace km::engine {

CombinationPlan planOf(platform::MonotonicTime pressed, std::span<const KeyStep> steps) {
    CombinationPlan plan{pressed, {}};
    plan.steps.reserve(steps.size());
    std::chrono::milliseconds at{0};
    for (const KeyStep& step : steps) {
        plan.steps.push_back({step.keys, step.keyCount, at});
        at += step.waitAfter;
    }
    return plan;
}

}  // namespace km::engine
