#include "timeline/KeyTimeline.h"

#include <algorithm>
#include <map>

namespace km::timeline {
namespace {

double msFrom(platform::MonotonicTime origin, platform::MonotonicTime at) {
    return std::chrono::duration<double, std::milli>(at - origin).count();
}

double ms(std::chrono::milliseconds value) {
    return static_cast<double>(value.count());
}

struct Bar {
    HotkeyValue key = 0;
    ReceivedBar bar;
};

// Key-downs and key-ups into bars, in the order the page received them; a key-down while the
// key is held (an auto-repeat) goes on with the bar it is in.
std::vector<Bar> barsOf(std::vector<platform::PageKey> received, platform::MonotonicTime origin) {
    std::stable_sort(received.begin(), received.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    std::vector<Bar> bars;
    std::map<HotkeyValue, std::size_t> held;
    for (const platform::PageKey& key : received) {
        const auto open = held.find(key.key);
        if (key.down) {
            if (open != held.end()) continue;
            held.emplace(key.key, bars.size());
            bars.push_back({key.key, {msFrom(origin, key.at), std::nullopt, false}});
        } else if (open != held.end()) {
            bars[open->second].bar.upMs = msFrom(origin, key.at);
            held.erase(open);
        }
    }
    return bars;
}

KeyRow& rowFor(std::vector<KeyRow>& rows, HotkeyValue key) {
    const auto found =
        std::find_if(rows.begin(), rows.end(), [key](const KeyRow& row) { return row.key == key; });
    if (found != rows.end()) return *found;
    rows.push_back({key, {}, {}});
    return rows.back();
}

}  // namespace

void KeyTimeline::start(engine::CombinationPlan plan) {
    std::chrono::milliseconds last{0};
    for (const engine::PlannedStep& step : plan.steps) last = std::max(last, step.at);
    ends_ = plan.pressed + last + kCombinationTail;
    plan_ = std::move(plan);
    received_.clear();
}

bool KeyTimeline::receive(const platform::PageKey& key) {
    if (!plan_ || key.at < plan_->pressed - kEarlyTolerance || key.at > ends_) return false;
    received_.push_back(key);
    return true;
}

TimelineView KeyTimeline::view() const {
    TimelineView view;
    if (!plan_) return view;
    view.hasCombination = true;
    std::vector<Bar> bars = barsOf(received_, plan_->pressed);
    double lastTaken = -ms(kEarlyTolerance);
    for (std::size_t step = 0; step < plan_->steps.size(); ++step) {
        const engine::PlannedStep& planned = plan_->steps[step];
        for (const HotkeyValue key : planned.sent()) {
            if (!namesKey(key)) continue;
            const double plannedMs = ms(planned.at);
            rowFor(view.rows, key).plannedMs.push_back(plannedMs);
            StepLine line{step + 1, key, plannedMs, std::nullopt, false};
            const double earliest = std::max(plannedMs - ms(kEarlyTolerance), lastTaken);
            for (Bar& bar : bars) {
                if (bar.key != key || bar.bar.ours || bar.bar.downMs < earliest) continue;
                bar.bar.ours = true;
                line.receivedMs = bar.bar.downMs;
                line.released = bar.bar.upMs.has_value();
                lastTaken = bar.bar.downMs;
                break;
            }
            view.lines.push_back(line);
        }
    }
    for (const Bar& bar : bars) rowFor(view.rows, bar.key).bars.push_back(bar.bar);
    return view;
}

}  // namespace km::timeline
