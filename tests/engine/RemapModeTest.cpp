#include <gtest/gtest.h>

#include <vector>

#include "engine/GameKeys.h"
#include "tests/engine/MainWindowFixture.h"

namespace km::engine {
namespace {

using testing_support::kFullCaption;
using testing_support::MainWindowFixture;

constexpr HotkeyValue kJ = 0x4A;
constexpr HotkeyValue kK = 0x4B;
constexpr HotkeyValue kL = 0x4C;

fake::KeyEvent down(HotkeyValue key) {
    return {{}, key, true, "game"};
}
fake::KeyEvent up(HotkeyValue key) {
    return {{}, key, false, "game"};
}
std::vector<fake::KeyEvent> tapOf(HotkeyValue key) {
    return {down(key), up(key)};
}

// Each trigger slot bound to 100 + its number, each game-key slot to 200 + its number.
std::map<int, HotkeyValue> distinctBindings() {
    std::map<int, HotkeyValue> slots;
    for (int slot : kTriggerSlots) slots[slot] = 100 + slot;
    for (int slot : kGameKeySlots) slots[slot] = 200 + slot;
    return slots;
}

class RemapModeTest : public MainWindowFixture {
  protected:
    void expectOnState(const std::string& caption) {
        EXPECT_EQ(window.caption(), "正在进行改键    " + caption);
        EXPECT_FALSE(window.isEnabled(kStartButton));
        EXPECT_TRUE(window.isEnabled(kStopButton));
    }
    void expectOffState(const std::string& caption) {
        EXPECT_EQ(window.caption(), "已经取消改键    " + caption);
        EXPECT_TRUE(window.isEnabled(kStartButton));
        EXPECT_FALSE(window.isEnabled(kStopButton));
    }
    std::string remapStatus() const { return window.statusText(kStatusBar, kRemapStatusPart); }
};

TEST_F(RemapModeTest, WithoutKeySettingsStartAsksFourteenRegistrationsOfKeyZeroAndShowsOn) {
    remap->start();

    const auto& registrations = fake.input.registrations();
    ASSERT_EQ(registrations.size(), 14u);
    for (const auto& r : registrations) {
        EXPECT_EQ(r.key, 0);
        EXPECT_EQ(r.modifiers, platform::kNoModifiers);
        EXPECT_EQ(r.id, kNoHotkeyId);
    }
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    expectOnState(kFullCaption);
    EXPECT_EQ(remapStatus(), "正在进行改键");
    EXPECT_TRUE(fake.desktop.messages().empty());
}

TEST_F(RemapModeTest, RegistersTheTriggerSlotsInTableOrderForOneHandler) {
    saveSlots(distinctBindings());

    remap->start();

    const std::vector<HotkeyValue> expectedKeys = {101, 102, 103, 106, 107, 108, 109,
                                                   110, 105, 104, 111, 115, 126, 125};
    const auto& registrations = fake.input.registrations();
    ASSERT_EQ(registrations.size(), expectedKeys.size());
    for (std::size_t i = 0; i < expectedKeys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(registrations[i].key, expectedKeys[i]);
        EXPECT_EQ(registrations[i].modifiers, platform::kNoModifiers);
        EXPECT_EQ(registrations[i].handler, registrations[0].handler);
        EXPECT_EQ(remap->tables().triggers[i].key, expectedKeys[i]);
        EXPECT_EQ(remap->tables().triggers[i].id, registrations[i].id);
        EXPECT_NE(registrations[i].id, kNoHotkeyId);
    }
    EXPECT_EQ(fake.input.activeRegistrationCount(), 14u);
    for (int slot : kGameKeySlots) {
        EXPECT_EQ(remap->tables().gameKey(slot), 200 + slot) << slot;
        EXPECT_FALSE(fake.input.isRegistered(200 + slot)) << slot;
    }
}

// A key bound twice is the player's clash, held by its first entry; only keys that another
// program holds count as taken, each once, in table order.
TEST_F(RemapModeTest, KeysTakenElsewhereAreThoseNoEntryHolds) {
    ASSERT_TRUE(fake.input.takeByOtherProgram(kL));
    saveSlots({{1, kJ}, {2, kJ}, {3, kL}, {6, kL}, {7, kK}});
    remap->start();

    EXPECT_EQ(remap->keysTakenElsewhere(), std::vector<HotkeyValue>{kL});
    EXPECT_EQ(remapStatus(), kRemapKeysTakenText);
    EXPECT_EQ(remap->takenKeysNotice(), std::optional<std::string>("以下按键已被其他程序占用：L"));
    EXPECT_EQ(remap->takenKeysNotice(), std::nullopt);
    expectOnState(kFullCaption);
}

TEST_F(RemapModeTest, StopBeforeAnyStartHoldsNothingAndShowsOff) {
    remap->stop();

    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(fake.input.takeByOtherProgram(kK));
    expectOffState(kFullCaption);
    EXPECT_EQ(remapStatus(), "已经取消改键");
}

TEST_F(RemapModeTest, StopReleasesEveryRegistrationByItsIdentifierInTableOrder) {
    saveSlots(distinctBindings());
    remap->start();
    const auto registrations = fake.input.registrations();

    remap->stop();

    const auto& unregistrations = fake.input.unregistrations();
    ASSERT_EQ(unregistrations.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(unregistrations[i].id, registrations[i].id);
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    expectOffState(kFullCaption);
}

TEST_F(RemapModeTest, ButtonsRunStartAndStop) {
    saveSlots({{1, kJ}});

    EXPECT_TRUE(window.click(kStartButton));
    EXPECT_TRUE(fake.input.isRegistered(kJ));
    EXPECT_FALSE(window.click(kStartButton));  // disabled while on

    EXPECT_TRUE(window.click(kStopButton));
    EXPECT_FALSE(fake.input.isRegistered(kJ));
    EXPECT_FALSE(window.click(kStopButton));
}

class ClassicRemapModeTest : public MainWindowFixture {
  protected:
    ClassicRemapModeTest() : MainWindowFixture(Edition{"Vantorel V2.00Beat2版", false}) {}
};

TEST_F(ClassicRemapModeTest, ShowsItsOwnCaptionAndWritesNoStatus) {
    remap->start();
    EXPECT_EQ(window.caption(), "正在进行改键    Vantorel V2.00Beat2版");
    remap->stop();
    EXPECT_EQ(window.caption(), "已经取消改键    Vantorel V2.00Beat2版");

    EXPECT_EQ(window.statusText(kStatusBar, kRemapStatusPart), kRemapWaitingText);
    for (const auto& line : window.log()) EXPECT_FALSE(line.starts_with("status")) << line;
}

TEST_F(RemapModeTest, StartingAgainWhileOnLeavesNoEarlierRegistrationBehind) {
    saveSlots(distinctBindings());
    remap->start();
    remap->start();

    EXPECT_EQ(fake.input.activeRegistrationCount(), 14u);
    for (const auto& entry : remap->tables().triggers) {
        EXPECT_NE(entry.id, kNoHotkeyId) << entry.key;  // the keys were free to register again
    }
    fake.input.pressPhysicalKey(101);  // attack
    fake.scheduler.runAll();
    EXPECT_EQ(gameReceived(), tapOf(kKeyAttack));
    expectOnState(kFullCaption);

    remap->stop();
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
}

TEST_F(RemapModeTest, BindingsSavedWhileOnCountFromTheNextStart) {
    saveSlots({{1, kJ}});
    remap->start();
    saveSlots({{1, kK}});

    fake.input.pressPhysicalKey(kJ);
    fake.input.pressPhysicalKey(kK);
    EXPECT_EQ(gameReceived(),
              (std::vector<fake::KeyEvent>{down(kKeyAttack), up(kKeyAttack), down(kK), up(kK)}));

    remap->stop();
    remap->start();
    fake.input.clearRecords();
    fake.input.pressPhysicalKey(kJ);
    fake.input.pressPhysicalKey(kK);
    EXPECT_EQ(gameReceived(),
              (std::vector<fake::KeyEvent>{down(kJ), up(kJ), down(kKeyAttack), up(kKeyAttack)}));
}

TEST_F(RemapModeTest, TwoTriggerSlotsWithOneKeyAreBothAskedAndTheFirstInTableOrderAnswersOnce) {
    saveSlots({{2, kJ}, {5, kJ}});  // jump (entry 2) and right dash (entry 9)

    remap->start();

    const auto& registrations = fake.input.registrations();
    EXPECT_EQ(registrations[1].key, kJ);
    EXPECT_EQ(registrations[8].key, kJ);
    EXPECT_NE(registrations[1].id, kNoHotkeyId);
    EXPECT_EQ(registrations[8].id, kNoHotkeyId);

    fake.input.pressPhysicalKey(kJ);
    fake.scheduler.runAll();
    EXPECT_EQ(gameReceived(), tapOf(kKeyJump));
}

TEST_F(RemapModeTest, KeyHeldByAnotherProgramStaysTheirsWhileTheOtherTriggersWork) {
    fake.input.takeByOtherProgram(kJ);
    saveSlots({{1, kJ}, {2, kK}});

    remap->start();
    EXPECT_EQ(remap->tables().triggers[0].id, kNoHotkeyId);

    fake.input.pressPhysicalKey(kJ);
    fake.input.pressPhysicalKey(kK);
    EXPECT_EQ(gameReceived(),
              (std::vector<fake::KeyEvent>{down(kJ), up(kJ), down(kKeyJump), up(kKeyJump)}));
    EXPECT_FALSE(fake.input.isRegistered(kJ));
    EXPECT_TRUE(fake.input.isRegistered(kK));
}

// The tables reach the input thread in the same hand-over as their keys: the first presses
// after start are answered from them, in order, and none is lost or played from older tables.
TEST_F(RemapModeTest, PressesRightAfterStartAreAnsweredFromTheTablesOfThatStart) {
    saveSlots({{1, kK}, {3, kJ}});
    remap->start();
    saveSlots({{1, kJ}, {3, kK}});
    remap->start();

    fake.input.pressPhysicalKey(kJ);
    fake.input.pressPhysicalKey(kK);
    fake.scheduler.runAll();

    const auto at = [](long ms, HotkeyValue key, bool isDown) {
        return fake::KeyEvent{std::chrono::milliseconds{ms}, key, isDown, "game"};
    };
    const std::vector<fake::KeyEvent> attackThenJumpKick = {
        at(0, kKeyAttack, true),   at(0, kKeyAttack, false),  at(0, kKeyJump, true),
        at(0, kKeyJump, false),    at(50, kKeyAttack, true),  at(50, kKeyAttack, false),
        at(350, kKeyAttack, true), at(350, kKeyAttack, false)};
    EXPECT_EQ(gameReceived(), attackThenJumpKick);
}

TEST_F(RemapModeTest, AfterStopAnOldTriggerReachesTheFocusedWindowAndNothingIsSent) {
    saveSlots({{1, kJ}, {3, kK}, {11, kL}, {12, 0x45}});
    remap->start();
    remap->stop();

    for (HotkeyValue key : {kJ, kK, kL}) fake.input.pressPhysicalKey(key);
    fake.scheduler.runAll();

    EXPECT_EQ(gameReceived(),
              (std::vector<fake::KeyEvent>{down(kJ), up(kJ), down(kK), up(kK), down(kL), up(kL)}));
    EXPECT_TRUE(fake.input.synthesised().empty()) << "no press answered, no key of ours sent";
}

TEST_F(RemapModeTest, ReleaseAloneSetsTheCaptionButLeavesButtonsAndStatus) {
    saveSlots({{1, kJ}});
    remap->start();

    remap->releaseHotkeys();

    EXPECT_FALSE(fake.input.isRegistered(kJ));
    EXPECT_EQ(window.caption(), std::string("已经取消改键    ") + kFullCaption);
    EXPECT_FALSE(window.isEnabled(kStartButton));
    EXPECT_EQ(remapStatus(), "正在进行改键");
}

}  // namespace
}  // namespace km::engine
