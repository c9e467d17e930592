#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/CombinationPlan.h"
#include "platform/Window.h"

namespace km::timeline {

// A key as the page held it: from its key-down to its key-up, in milliseconds from the trigger's
// press. No key-up while the combination played: `upMs` is empty.
struct ReceivedBar {
    double downMs = 0;
    std::optional<double> upMs;
    bool ours = false;  // a step of the combination; else the player's own key
    friend bool operator==(const ReceivedBar&, const ReceivedBar&) = default;
};

// One key of the combination, or one the player pressed meanwhile (no planned marks then).
struct KeyRow {
    HotkeyValue key = 0;
    std::vector<double> plannedMs;
    std::vector<ReceivedBar> bars;
};

// A key of a planned step beside the key-down the page received for it, if any.
struct StepLine {
    std::size_t step = 1;  // counted from 1
    HotkeyValue key = 0;
    double plannedMs = 0;
    std::optional<double> receivedMs;
    bool released = false;  // its key-up came too
    friend bool operator==(const StepLine&, const StepLine&) = default;
};

struct TimelineView {
    bool hasCombination = false;
    std::vector<KeyRow> rows;
    std::vector<StepLine> lines;
};

// How long after its last planned step a combination still counts as playing, for late steps
// and key-ups.
inline constexpr std::chrono::milliseconds kCombinationTail{500};
// A key-down this much before its planned moment may still be the step's: the page's clock is
// mapped onto ours only approximately.
inline constexpr std::chrono::milliseconds kEarlyTolerance{10};

// The last combination and the keys the page received while it played. Keys outside that
// time are dropped as they come, and nothing is kept but in memory: the player's typing is
// not recorded.
class KeyTimeline {
  public:
    // A new combination replaces the last, with what was received for it.
    void start(engine::CombinationPlan plan);
    // Kept only while the last combination plays (from its press to its tail's end); false when
    // dropped.
    bool receive(const platform::PageKey& key);

    // Pairs planned and received: a row per key, the combination's keys first in the order they
    // are planned, then the player's; each planned key takes the earliest key-down of that key
    // not yet taken, in step order, no earlier than its planned moment (less the tolerance) nor
    // than the step before it was received. Key-downs that no step takes are the player's.
    TimelineView view() const;

    bool hasCombination() const { return plan_.has_value(); }
    // The end of the last combination's time: nothing later is kept.
    platform::MonotonicTime ends() const { return ends_; }
    std::size_t receivedCount() const { return received_.size(); }

  private:
    std::optional<engine::CombinationPlan> plan_;
    platform::MonotonicTime ends_{};
    std::vector<platform::PageKey> received_;
};

}  // namespace km::timeline
