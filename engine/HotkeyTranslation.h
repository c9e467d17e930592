#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

#include "engine/CombinationPlan.h"
#include "engine/KeySequence.h"
#include "engine/RemapTables.h"
#include "engine/SequencePlayer.h"

namespace km::engine {

// A key an action sends: one of the game's fixed keys, or the value of a game-key slot as the
// last start of remap mode read it.
struct ActionKey {
    enum class Kind { Fixed, GameKeySlot } kind = Kind::Fixed;
    int value = 0;  // the key code, or the slot number

    static constexpr ActionKey fixed(HotkeyValue key) { return {Kind::Fixed, key}; }
    static constexpr ActionKey slot(int slotNumber) { return {Kind::GameKeySlot, slotNumber}; }
};

struct ActionStep {
    std::array<ActionKey, 3> keys{};
    std::size_t keyCount = 1;
    std::chrono::milliseconds waitAfter{0};
};

// What one trigger slot sends: at most five steps.
struct Action {
    int triggerSlot = 0;
    std::array<ActionStep, 5> steps{};
    std::size_t stepCount = 0;
};

// One action per trigger-table entry, in table order.
const std::array<Action, kTriggerSlots.size()>& actionTable();

// The action's steps with every game-key slot replaced by its value.
std::vector<KeyStep> resolveAction(const Action& action, const RemapTables& tables);

// Finds the first trigger entry whose registration identifier equals `id` and plays its
// action, telling `plans` (when given) what it starts. An identifier that no entry holds,
// kNoHotkeyId above all, sends nothing.
void translateHotkey(HotkeyId id, const RemapTables& tables, SequencePlayer& player,
                     const PlanListener& plans = nullptr);

}  // namespace km::engine
