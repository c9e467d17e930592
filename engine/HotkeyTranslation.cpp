#include "engine/HotkeyTranslation.h"

#include "engine/GameKeys.h"

namespace km::engine {

namespace {

using std::chrono::milliseconds;

constexpr ActionStep tap(ActionKey key, milliseconds wait = milliseconds{0}) {
    return {{key, {}, {}}, 1, wait};
}
constexpr ActionStep chord(ActionKey a, ActionKey b) {
    return {{a, b, {}}, 2, milliseconds{0}};
}
constexpr ActionStep chord(ActionKey a, ActionKey b, ActionKey c) {
    return {{a, b, c}, 3, milliseconds{0}};
}
constexpr ActionKey key(HotkeyValue code) {
    return ActionKey::fixed(code);
}
constexpr ActionKey slot(int number) {
    return ActionKey::slot(number);
}

constexpr Action single(int trigger, ActionStep step) {
    return {trigger, {step}, 1};
}

constexpr std::array<Action, kTriggerSlots.size()> kActions = {{
    single(1, tap(key(kKeyAttack))),
    single(2, tap(key(kKeyJump))),
    {3,
     {tap(key(kKeyJump), milliseconds{50}), tap(key(kKeyAttack), milliseconds{300}),
      tap(key(kKeyAttack))},
     3},
    single(6, tap(key(kKeySkillA))),
    single(7, tap(key(kKeySkillS))),
    single(8, tap(key(kKeySkillD))),
    single(9, tap(key(kKeySkillQ))),
    single(10, tap(key(kKeySkillW))),
    {5, {tap(key(kKeyRightArrow)), chord(key(kKeyRightArrow), key(kKeyAttack))}, 2},
    {4, {tap(key(kKeyLeftArrow)), chord(key(kKeyLeftArrow), key(kKeyAttack))}, 2},
    single(11, chord(slot(12), slot(13), slot(14))),
    single(15, chord(slot(16), slot(17), slot(18))),
    {26, {tap(slot(24), milliseconds{100}), tap(slot(23), milliseconds{100}), tap(slot(22))}, 3},
    {25, {tap(slot(19), milliseconds{100}), tap(slot(20), milliseconds{100}), tap(slot(21))}, 3},
}};

// The table and the trigger order are two views of one order; keep them from drifting apart.
constexpr bool actionsFollowTriggerOrder() {
    for (std::size_t i = 0; i < kActions.size(); ++i) {
        if (kActions[i].triggerSlot != kTriggerSlots[i]) return false;
    }
    return true;
}
static_assert(actionsFollowTriggerOrder());

HotkeyValue resolve(ActionKey key, const RemapTables& tables) {
    return key.kind == ActionKey::Kind::Fixed ? key.value : tables.gameKey(key.value);
}

}  // namespace

const std::array<Action, kTriggerSlots.size()>& actionTable() {
    return kActions;
}

std::vector<KeyStep> resolveAction(const Action& action, const RemapTables& tables) {
    std::vector<KeyStep> steps;
    for (std::size_t i = 0; i < action.stepCount; ++i) {
        const ActionStep& step = action.steps[i];
        KeyStep resolved;
        resolved.keyCount = step.keyCount;
        resolved.waitAfter = step.waitAfter;
        for (std::size_t k = 0; k < step.keyCount; ++k)
            resolved.keys[k] = resolve(step.keys[k], tables);
        steps.push_back(resolved);
    }
    return steps;
}

void translateHotkey(HotkeyId id, const RemapTables& tables, SequencePlayer& player,
                     const PlanListener& plans) {
    if (id == kNoHotkeyId) return;
    for (std::size_t entry = 0; entry < tables.triggers.size(); ++entry) {
        if (tables.triggers[entry].id != id) continue;
        const std::vector<KeyStep> steps = resolveAction(kActions[entry], tables);
        if (plans) plans(planOf(player.now(), steps));
        player.play(std::make_unique<FixedSteps>(steps));
        return;
    }
}

}  // namespace km::engine
