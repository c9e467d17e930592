#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/GameKeys.h"
#include "engine/HotkeyTranslation.h"
#include "tests/engine/MainWindowFixture.h"

namespace km::engine {
namespace {

using std::chrono::milliseconds;
using testing_support::MainWindowFixture;

constexpr HotkeyValue kC = kKeyAttack;
constexpr HotkeyValue kX = kKeyJump;
constexpr HotkeyValue kLeft = kKeyLeftArrow;
constexpr HotkeyValue kRight = kKeyRightArrow;

// A key event as the focused window saw it, in milliseconds after the trigger press.
struct Seen {
    long ms;
    HotkeyValue key;
    bool down;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << s.ms << "ms " << s.key << (s.down ? " down" : " up");
    }
};

std::vector<Seen> tapAt(long ms, HotkeyValue key) {
    return {{ms, key, true}, {ms, key, false}};
}

std::vector<Seen> chordAt(long ms, std::vector<HotkeyValue> keys) {
    std::vector<Seen> seen;
    for (HotkeyValue key : keys) {
        if (key != 0) seen.push_back({ms, key, true});
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        if (*it != 0) seen.push_back({ms, *it, false});
    }
    return seen;
}

std::vector<Seen> joined(std::initializer_list<std::vector<Seen>> parts) {
    std::vector<Seen> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Trigger-table entry i on F1 + i; the game-key slots on letters and digits the game ignores.
HotkeyValue triggerKey(int slot) {
    for (std::size_t i = 0; i < kTriggerSlots.size(); ++i) {
        if (kTriggerSlots[i] == slot) return 0x70 + static_cast<HotkeyValue>(i);
    }
    return 0;
}
const std::map<int, HotkeyValue> kGameKeys = {{12, 'E'}, {13, 'R'}, {14, 'T'}, {16, 'Y'},
                                              {17, 'U'}, {18, 'I'}, {24, '1'}, {23, '2'},
                                              {22, '3'}, {19, '4'}, {20, '5'}, {21, '6'}};

class TranslationFixture : public MainWindowFixture {
  protected:
    // Binds every trigger and game key, with `changes` on top, and starts remap mode.
    void startWith(const std::map<int, HotkeyValue>& changes = {}) {
        std::map<int, HotkeyValue> slots = kGameKeys;
        for (int slot : kTriggerSlots) slots[slot] = triggerKey(slot);
        for (const auto& [slot, value] : changes) slots[slot] = value;
        saveSlots(slots);
        remap->start();
        pressedAt = fake.scheduler.now();
    }
    void press(int triggerSlot) { fake.input.pressPhysicalKey(triggerKey(triggerSlot)); }

    std::vector<Seen> seen() const {
        std::vector<Seen> result;
        for (const auto& e : gameReceived()) {
            const auto ms = std::chrono::duration_cast<milliseconds>(e.time - pressedAt).count();
            result.push_back({static_cast<long>(ms), e.key, e.down});
        }
        return result;
    }

    platform::MonotonicTime pressedAt{};
};

struct ActionCase {
    const char* name;
    int triggerSlot;
    std::map<int, HotkeyValue> changes;
    std::vector<Seen> expected;
};

void PrintTo(const ActionCase& c, std::ostream* out) {
    *out << c.name;
}

class ActionTable : public TranslationFixture, public testing::WithParamInterface<ActionCase> {};

TEST_P(ActionTable, FocusedWindowReceivesTheGameKeysOfTheAction) {
    const ActionCase& c = GetParam();
    startWith(c.changes);

    press(c.triggerSlot);
    fake.scheduler.runAll();

    EXPECT_EQ(seen(), c.expected);
    EXPECT_TRUE(fake.input.keysHeld().empty());
    EXPECT_EQ(fake.scheduler.pendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEntry, ActionTable,
    testing::Values(
        ActionCase{"Attack", 1, {}, tapAt(0, kC)}, ActionCase{"Jump", 2, {}, tapAt(0, kX)},
        ActionCase{"JumpKick", 3, {}, joined({tapAt(0, kX), tapAt(50, kC), tapAt(350, kC)})},
        ActionCase{"SkillA", 6, {}, tapAt(0, kKeySkillA)},
        ActionCase{"SkillS", 7, {}, tapAt(0, kKeySkillS)},
        ActionCase{"SkillD", 8, {}, tapAt(0, kKeySkillD)},
        ActionCase{"SkillQ", 9, {}, tapAt(0, kKeySkillQ)},
        ActionCase{"SkillW", 10, {}, tapAt(0, kKeySkillW)},
        ActionCase{"RightDash", 5, {}, joined({tapAt(0, kRight), chordAt(0, {kRight, kC})})},
        ActionCase{"LeftDash", 4, {}, joined({tapAt(0, kLeft), chordAt(0, {kLeft, kC})})},
        ActionCase{"ChordRow1", 11, {}, chordAt(0, {'E', 'R', 'T'})},
        ActionCase{"ChordRow2", 15, {}, chordAt(0, {'Y', 'U', 'I'})},
        ActionCase{"ChordRow1MiddleEmpty", 11, {{13, 0}}, chordAt(0, {'E', 0, 'T'})},
        ActionCase{"ChordRow2FirstEmpty", 15, {{16, 0}}, chordAt(0, {0, 'U', 'I'})},
        ActionCase{"SequenceRow1RunsFromKey24Down",
                   26,
                   {},
                   joined({tapAt(0, '1'), tapAt(100, '2'), tapAt(200, '3')})},
        ActionCase{
            "SequenceRow2", 25, {}, joined({tapAt(0, '4'), tapAt(100, '5'), tapAt(200, '6')})},
        ActionCase{"SequenceMiddleEmptyKeepsItsPause",
                   25,
                   {{20, 0}},
                   joined({tapAt(0, '4'), tapAt(200, '6')})}),
    [](const testing::TestParamInfo<ActionCase>& param) { return std::string(param.param.name); });

TEST_F(TranslationFixture, ChordWithAnEmptyBoxIsOneRequestWithZeroInThatPlace) {
    startWith({{13, 0}});
    press(11);
    ASSERT_EQ(fake.input.requests().size(), 1u);
    EXPECT_EQ(fake.input.requests()[0], (std::vector<HotkeyValue>{'E', 0, 'T'}));
}

TEST_F(TranslationFixture, DashIsATapThenATwoKeyChord) {
    startWith();
    press(4);
    EXPECT_EQ(fake.input.requests(), (std::vector<std::vector<HotkeyValue>>{{kLeft}, {kLeft, kC}}));
}

TEST_F(TranslationFixture, AllEmptySequenceStillMakesThreeRequestsWithItsTwoPauses) {
    startWith({{24, 0}, {23, 0}, {22, 0}});
    press(26);

    const std::vector<std::pair<long, std::size_t>> requestsBy = {
        {0, 1}, {99, 1}, {100, 2}, {199, 2}, {200, 3}};
    for (const auto& [ms, count] : requestsBy) {
        fake.scheduler.advanceTo(pressedAt + milliseconds{ms});
        EXPECT_EQ(fake.input.requests().size(), count) << ms << " ms";
    }
    EXPECT_EQ(fake.input.requests(), (std::vector<std::vector<HotkeyValue>>{{0}, {0}, {0}}));
    EXPECT_EQ(fake.scheduler.pendingCount(), 0u);
    EXPECT_TRUE(gameReceived().empty());
}

TEST_F(TranslationFixture, IdentifierOfNoEntrySendsNothing) {
    startWith();
    HotkeyId unknown = 1;
    for (const auto& entry : remap->tables().triggers) unknown = std::max(unknown, entry.id + 1);

    SequencePlayer player{fake.input.services().keys, fake.scheduler};
    for (HotkeyId id : {unknown, kNoHotkeyId, -1}) translateHotkey(id, remap->tables(), player);
    fake.scheduler.runAll();

    EXPECT_TRUE(fake.input.requests().empty());
}

TEST_F(TranslationFixture, EmptyTriggerSlotsAreNotAnsweredByNotificationsOfNoRegistration) {
    startWith({{1, 0}, {2, 0}});
    SequencePlayer player{fake.input.services().keys, fake.scheduler};
    translateHotkey(kNoHotkeyId, remap->tables(), player);
    EXPECT_TRUE(fake.input.requests().empty());
}

TEST_F(TranslationFixture, AttackBoundToCSendsExactlyOneCAndDoesNotFeedBack) {
    startWith({{1, kC}});

    fake.input.pressPhysicalKey(kC);
    fake.scheduler.runAll();

    EXPECT_EQ(seen(), tapAt(0, kC));
    EXPECT_TRUE(fake.input.isRegistered(kC)) << "C is held again after our C went out";
    fake.input.pressPhysicalKey(kC);
    fake.scheduler.runAll();
    EXPECT_EQ(seen(), joined({tapAt(0, kC), tapAt(0, kC)})) << "the next C is attack again";
}

TEST_F(TranslationFixture, LateStepShiftsTheStepsAfterItByItsLateness) {
    startWith();
    fake.scheduler.setLateness(milliseconds{7});

    press(3);
    fake.scheduler.runAll();

    // The first C goes out 7 ms late; the second keeps its 300 ms after it, and is 7 ms late
    // itself on top.
    EXPECT_EQ(seen(), joined({tapAt(0, kX), tapAt(57, kC), tapAt(364, kC)}));
}

TEST_F(TranslationFixture, StepsOverdueTogetherGoOutOnePauseApartNotAllAtOnce) {
    startWith();
    press(3);
    fake.scheduler.setBusyUntil(pressedAt + milliseconds{400});

    fake.scheduler.runAll();

    // Both C were due by 400 ms; the game would read two keys arriving together as one press.
    EXPECT_EQ(seen(), joined({tapAt(0, kX), tapAt(400, kC), tapAt(700, kC)}));
}

TEST_F(TranslationFixture, SecondPressDuringAJumpKickRunsItsOwnSequenceBesideTheFirst) {
    startWith();
    press(3);
    fake.scheduler.advanceTo(pressedAt + milliseconds{100});
    press(3);
    fake.scheduler.runAll();

    EXPECT_EQ(seen(), joined({tapAt(0, kX), tapAt(50, kC), tapAt(100, kX), tapAt(150, kC),
                              tapAt(350, kC), tapAt(450, kC)}));
}

TEST_F(TranslationFixture, PressDuringASequenceOfAnotherEntryInterleavesWithIt) {
    startWith();
    press(26);
    fake.scheduler.advanceTo(pressedAt + milliseconds{30});
    press(1);
    fake.scheduler.runAll();

    EXPECT_EQ(seen(), joined({tapAt(0, '1'), tapAt(30, kC), tapAt(100, '2'), tapAt(200, '3')}));
}

TEST_F(TranslationFixture, ChordWhoseLaterPressFailsStillReleasesWhatWentDown) {
    startWith();
    fake.input.failPressesOf('R');

    press(11);

    EXPECT_TRUE(fake.input.keysHeld().empty());
    EXPECT_EQ(seen(), chordAt(0, {'E', 'T'}));
}

TEST_F(TranslationFixture, FailedStepDoesNotStopTheRestOfTheAction) {
    startWith();
    fake.input.failPressesOf(kX);

    press(3);
    fake.scheduler.runAll();

    EXPECT_EQ(seen(), joined({tapAt(50, kC), tapAt(350, kC)}));
}

TEST_F(TranslationFixture, WindowKeepsHandlingEventsDuringAPause) {
    startWith();
    press(3);
    fake.scheduler.advanceTo(pressedAt + milliseconds{10});

    EXPECT_TRUE(window.click(kStopButton));
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(window.caption().starts_with("已经取消改键"));
    EXPECT_TRUE(window.isEnabled(kStartButton));

    fake.scheduler.runAll();  // the jump kick already under way runs to its end
    EXPECT_EQ(seen(), joined({tapAt(0, kX), tapAt(50, kC), tapAt(350, kC)}));
}

TEST_F(TranslationFixture, GameKeySavedWhileOnIsSentOnlyAfterTheNextStart) {
    startWith();
    std::map<int, HotkeyValue> slots = kGameKeys;
    for (int slot : kTriggerSlots) slots[slot] = triggerKey(slot);
    slots[12] = 'Z';
    saveSlots(slots);

    press(11);
    EXPECT_EQ(fake.input.requests().back(), (std::vector<HotkeyValue>{'E', 'R', 'T'}));

    remap->start();
    press(11);
    EXPECT_EQ(fake.input.requests().back(), (std::vector<HotkeyValue>{'Z', 'R', 'T'}));
}

TEST_F(TranslationFixture, TriggerHeldWhileShiftGoesDownLeavesNoKeyHeldInTheGame) {
    constexpr HotkeyValue kShift = 0x10;
    const HotkeyValue trigger = triggerKey(1);
    startWith();

    fake.input.physicalKeyDown(trigger);  // attack: a tap of C
    fake.input.physicalKeyDown(kShift);
    fake.input.physicalKeyDown(trigger);  // repeats with Shift held are no press: they pass
    fake.input.physicalKeyDown(trigger);
    fake.input.physicalKeyUp(trigger);
    fake.input.physicalKeyUp(kShift);

    EXPECT_EQ(seen(), joined({tapAt(0, kC),
                              {{0, kShift, true},
                               {0, trigger, true},
                               {0, trigger, true},
                               {0, trigger, false},
                               {0, kShift, false}}}));
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

TEST_F(TranslationFixture, HandEditedValuesThatNameNoKeyPressNothingAndTheOthersStillGo) {
    // Chord row 1 on F1 with the game keys 256, -2147483649 and E; sequence row 1 on F2 with
    // -7, 1000 and 3.
    fake.files.setFile("/prog/KeySetting.hh",
                       "[UserSetting]\r\nkey11=112\r\nkey12=256\r\nkey13=-2147483649\r\n"
                       "key14=69\r\nkey26=113\r\nkey24=-7\r\nkey23=1000\r\nkey22=51\r\n");
    remap->start();
    pressedAt = fake.scheduler.now();

    fake.input.pressPhysicalKey(112);
    fake.input.pressPhysicalKey(113);
    fake.scheduler.runAll();

    EXPECT_EQ(seen(), joined({chordAt(0, {'E'}), tapAt(200, '3')}));
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

}  // namespace
}  // namespace km::engine
