#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "enhancement/MacroPlayback.h"
#include "platform/fake/FakePlatform.h"

namespace km::enhancement {
namespace {

using std::chrono::milliseconds;

constexpr char kGame[] = "game";
constexpr HotkeyValue kTrigger1 = 48;  // the key 0
constexpr HotkeyValue kTrigger2 = 57;  // the key 9

// A tap as the focused window saw it: the key went down and up at this virtual time.
struct Tap {
    long ms;
    HotkeyValue key;
    friend bool operator==(const Tap&, const Tap&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Tap& t) {
        return out << t.key << "@" << t.ms << "ms";
    }
};

platform::WindowSpec enhancementWindowSpec() {
    platform::WindowSpec spec;
    spec.name = "按键增强";
    auto button = [](const char* name, bool enabled) {
        platform::UnitSpec unit;
        unit.name = name;
        unit.kind = platform::UnitKind::Button;
        unit.enabled = enabled;
        return unit;
    };
    spec.units = {button(kRunButton, true), button(kStopMacrosButton, false)};
    return spec;
}

class MacroPlaybackTest : public testing::Test {
  protected:
    MacroPlaybackTest() {
        fake.input.setFocus(kGame);
        for (int s = 1; s <= kStepsPerMacro; ++s) {
            settings.step(1, s) = 'A' + s - 1;  // A .. J
            settings.step(2, s) = 'K' + s - 1;  // K .. T
        }
    }

    // Taps the focused window saw, a key counted when it went down.
    std::vector<Tap> taps() const {
        std::vector<Tap> result;
        for (const auto& e : fake.input.receivedBy(kGame)) {
            if (!e.down) continue;
            const auto ms = std::chrono::duration_cast<milliseconds>(e.time).count();
            result.push_back({static_cast<long>(ms), e.key});
        }
        return result;
    }
    static std::vector<Tap> evenly(HotkeyValue first, long startMs, long stepMs) {
        std::vector<Tap> result;
        for (int s = 0; s < kStepsPerMacro; ++s)
            result.push_back({startMs + s * stepMs, first + s});
        return result;
    }
    void advanceTo(long ms) { fake.scheduler.advanceTo(milliseconds{ms}); }

    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> owned = fake.windows.create(enhancementWindowSpec(), nullptr);
    fake::FakeWindow& window = static_cast<fake::FakeWindow&>(*owned);
    EnhancementSettings settings = EnhancementSettings::initial();
    SettingsMacroSource source{settings};
    KeyEnhancement playback{fake.input, window, source};
};

TEST_F(MacroPlaybackTest, TenStepsGoOutOneDelayApartAndPlaybackEndsAfterTenDelays) {
    playback.startMacros();

    fake.input.pressPhysicalKey(kTrigger1);
    advanceTo(99);
    EXPECT_EQ(fake.scheduler.pendingCount(), 1u);
    advanceTo(100);
    EXPECT_EQ(fake.scheduler.pendingCount(), 0u);

    EXPECT_EQ(taps(), evenly('A', 0, 10));
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

TEST_F(MacroPlaybackTest, EmptyStepsAreStillRequestedAndWaitedFor) {
    playback.startMacros();

    fake.input.pressPhysicalKey(kTrigger2 - 1);  // macro 3 on the key 8, all steps empty
    advanceTo(45);
    EXPECT_EQ(fake.input.requests().size(), 5u);
    fake.scheduler.runAll();

    EXPECT_EQ(fake.input.requests(), std::vector<std::vector<HotkeyValue>>(10, {0}));
    EXPECT_EQ(fake.scheduler.now(), milliseconds{100});
    EXPECT_TRUE(taps().empty());
}

TEST(MacroPlaybackWhileTyping, TriggerReachesTheFieldWhileThePauseIsSetAndPlaysOnceItIsNot) {
    fake::FakePlatform fake;
    fake.input.setFocus(kGame);
    auto owned = fake.windows.create(enhancementWindowSpec(), nullptr);
    EnhancementSettings settings = EnhancementSettings::initial();
    for (int s = 1; s <= kStepsPerMacro; ++s) settings.step(1, s) = 'A' + s - 1;
    SettingsMacroSource source{settings};
    auto pause = std::make_shared<engine::PauseFlag>();
    KeyEnhancement playback{fake.input, *owned, source, {pause}};
    playback.startMacros();

    pause->set(true);
    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();
    EXPECT_EQ(
        fake.input.receivedBy(kGame),
        (std::vector<fake::KeyEvent>{{{}, kTrigger1, true, kGame}, {{}, kTrigger1, false, kGame}}));
    EXPECT_TRUE(fake.input.synthesised().empty());

    pause->set(false);
    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();
    EXPECT_EQ(fake.input.synthesised().size(), 2u * kStepsPerMacro);
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

TEST(DelayOf, ConvertsTheTextAsANumberTruncatedWithNothingBelowZero) {
    struct Case {
        const char* text;
        long ms;
    };
    for (const Case c : {Case{"10", 10}, Case{"2.9", 2}, Case{"0", 0}, Case{"0.9", 0},
                         Case{"-5", 0}, Case{"-0.5", 0}, Case{"", 0}, Case{"abc", 0},
                         Case{"10 毫秒", 10}, Case{" 7", 7}, Case{"100", 100}}) {
        EXPECT_EQ(delayOf(c.text), milliseconds{c.ms}) << '"' << c.text << '"';
    }
}

TEST_F(MacroPlaybackTest, DelayTextDecidesTheWaitAfterEveryStep) {
    struct Case {
        const char* delay;
        long stepMs;
    };
    for (const Case c :
         {Case{"2.9", 2}, Case{"0", 0}, Case{"-3", 0}, Case{"", 0}, Case{"abc", 0}}) {
        SCOPED_TRACE(c.delay);
        fake::FakePlatform caseFake;
        auto caseWindow = caseFake.windows.create(enhancementWindowSpec(), nullptr);
        EnhancementSettings caseSettings = settings;
        caseSettings.delayText = c.delay;
        SettingsMacroSource caseSource{caseSettings};
        KeyEnhancement casePlayback{caseFake.input, *caseWindow, caseSource};
        caseFake.input.setFocus(kGame);

        casePlayback.playMacro(1);
        caseFake.scheduler.runAll();

        std::vector<Tap> seen;
        for (const auto& e : caseFake.input.receivedBy(kGame)) {
            if (e.down)
                seen.push_back(
                    {static_cast<long>(std::chrono::duration_cast<milliseconds>(e.time).count()),
                     e.key});
        }
        EXPECT_EQ(seen, evenly('A', 0, c.stepMs));
        EXPECT_EQ(caseFake.scheduler.now(), milliseconds{10 * c.stepMs});
        EXPECT_EQ(caseFake.scheduler.pendingCount(), 0u);
    }
}

TEST_F(MacroPlaybackTest, EditsOfDelayAndStepsWhileRunningCountFromTheNextStep) {
    playback.startMacros();
    fake.input.pressPhysicalKey(kTrigger1);
    advanceTo(25);  // steps 1 to 3 are out, the wait after step 3 was read as 10

    settings.delayText = "50";
    settings.step(1, 5) = 'Z';
    playback.macrosChanged();
    fake.scheduler.runAll();

    EXPECT_EQ(taps(), (std::vector<Tap>{{0, 'A'},
                                        {10, 'B'},
                                        {20, 'C'},
                                        {30, 'D'},
                                        {80, 'Z'},
                                        {130, 'F'},
                                        {180, 'G'},
                                        {230, 'H'},
                                        {280, 'I'},
                                        {330, 'J'}}));
    EXPECT_EQ(fake.scheduler.now(), milliseconds{380});
}

TEST_F(MacroPlaybackTest, EditedDelayHoldsForTheNextPlaybackWithoutStartingAgain) {
    playback.startMacros();
    settings.delayText = "20";
    playback.macrosChanged();
    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();
    EXPECT_EQ(taps(), evenly('A', 0, 20));
}

TEST_F(MacroPlaybackTest, EditedTriggerCountsOnlyAfterStopAndStart) {
    playback.startMacros();
    settings.macro(1).trigger = 'P';

    fake.input.pressPhysicalKey('P');
    EXPECT_EQ(taps(), (std::vector<Tap>{{0, 'P'}}));
    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();
    EXPECT_EQ(taps().size(), 11u);

    playback.stopMacros();
    playback.startMacros();
    fake.input.clearRecords();
    fake.input.pressPhysicalKey(kTrigger1);
    EXPECT_EQ(taps(), (std::vector<Tap>{{100, kTrigger1}}));
    fake.input.pressPhysicalKey('P');
    fake.scheduler.runAll();
    EXPECT_EQ(taps().size(), 11u);
    EXPECT_EQ(taps()[1], (Tap{100, 'A'}));
}

TEST_F(MacroPlaybackTest, AfterStopTheOldTriggerSendsNothing) {
    playback.startMacros();
    playback.stopMacros();

    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();

    EXPECT_EQ(taps(), (std::vector<Tap>{{0, kTrigger1}}));
    EXPECT_TRUE(fake.input.requests().empty());
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
}

TEST_F(MacroPlaybackTest, TwoPlaybacksSideBySideEachKeepTheirMacroAndPosition) {
    playback.startMacros();
    fake.input.pressPhysicalKey(kTrigger1);
    advanceTo(5);
    fake.input.pressPhysicalKey(kTrigger2);
    fake.scheduler.runAll();

    std::vector<Tap> expected;
    for (int s = 0; s < kStepsPerMacro; ++s) {
        expected.push_back({10L * s, 'A' + s});
        expected.push_back({10L * s + 5, 'K' + s});
    }
    EXPECT_EQ(taps(), expected);
}

TEST_F(MacroPlaybackTest, SameMacroPressedAgainRunsASecondPlaybackFromItsFirstStep) {
    playback.startMacros();
    fake.input.pressPhysicalKey(kTrigger1);
    advanceTo(35);
    fake.input.pressPhysicalKey(kTrigger1);
    EXPECT_EQ(fake.scheduler.pendingCount(), 2u);
    fake.scheduler.runAll();

    std::vector<Tap> first = evenly('A', 0, 10);
    std::vector<Tap> second = evenly('A', 35, 10);
    std::vector<Tap> both;
    std::merge(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both),
               [](const Tap& a, const Tap& b) { return a.ms < b.ms; });
    EXPECT_EQ(taps(), both);
}

TEST_F(MacroPlaybackTest, StepEqualToItsOwnTriggerReachesTheGameOncePerPlaybackAndDoesNotLoop) {
    settings.step(1, 3) = kTrigger1;
    playback.startMacros();

    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();

    std::vector<Tap> expected = evenly('A', 0, 10);
    expected[2].key = kTrigger1;
    EXPECT_EQ(taps(), expected);
    EXPECT_EQ(fake.scheduler.pendingCount(), 0u);
    EXPECT_TRUE(fake.input.isRegistered(kTrigger1)) << "held again after its step went out";
}

TEST_F(MacroPlaybackTest, MacrosHoldingEachOthersTriggersPlayOnceEach) {
    settings.step(1, 1) = kTrigger2;
    settings.step(2, 1) = kTrigger1;
    playback.startMacros();

    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();

    std::vector<Tap> macroOne = evenly('A', 0, 10);
    macroOne[0].key = kTrigger2;
    EXPECT_EQ(taps(), macroOne) << "macro 1 once, and macro 2 never";
}

TEST_F(MacroPlaybackTest, SecondMacroOnTheSameTriggerFailsToRegisterAndOnlyMacroOnePlays) {
    settings.macro(2).trigger = kTrigger1;
    playback.startMacros();

    EXPECT_EQ(playback.macroHotkeyIds()[1], kNoHotkeyId);
    EXPECT_TRUE(fake.input.isRegistered(kTrigger1)) << "macro 1 holds it";

    fake.input.pressPhysicalKey(kTrigger1);
    fake.scheduler.runAll();
    EXPECT_EQ(taps(), evenly('A', 0, 10));
}

TEST_F(MacroPlaybackTest, EmptyTriggerRegistersNothing) {
    settings.macro(4).trigger = 0;
    playback.startMacros();

    EXPECT_EQ(playback.macroHotkeyIds()[3], kNoHotkeyId);
    EXPECT_EQ(fake.input.activeRegistrationCount(), 4u);
    for (HotkeyValue key : {48, 57, 56, 54}) EXPECT_TRUE(fake.input.isRegistered(key)) << key;
}

TEST_F(MacroPlaybackTest, RegistersTheFiveTriggersInMacroOrder) {
    playback.startMacros();

    const auto& registrations = fake.input.registrations();
    ASSERT_EQ(registrations.size(), 5u);
    const std::vector<HotkeyValue> keys = {48, 57, 56, 55, 54};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(registrations[i].key, keys[i]);
        EXPECT_EQ(registrations[i].modifiers, platform::kNoModifiers);
        EXPECT_EQ(registrations[i].handler, registrations[0].handler);
        EXPECT_EQ(playback.macroHotkeyIds()[i], registrations[i].id);
    }
}

TEST_F(MacroPlaybackTest, StartingTwiceLeavesOnlyOneSetOfRegistrations) {
    playback.startMacros();
    playback.startMacros();

    EXPECT_EQ(fake.input.activeRegistrationCount(), 5u);
    for (HotkeyId id : playback.macroHotkeyIds()) EXPECT_NE(id, kNoHotkeyId);
    fake.input.pressPhysicalKey(kTrigger2);
    fake.scheduler.runAll();
    EXPECT_EQ(taps(), evenly('K', 0, 10));

    playback.stopMacros();
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
}

TEST_F(MacroPlaybackTest, RunAndStopButtonsShowWhetherTheMacrosAreRunning) {
    EXPECT_TRUE(window.isEnabled(kRunButton));
    EXPECT_FALSE(window.isEnabled(kStopMacrosButton));

    playback.startMacros();
    EXPECT_FALSE(window.isEnabled(kRunButton));
    EXPECT_TRUE(window.isEnabled(kStopMacrosButton));

    playback.stopMacros();
    EXPECT_TRUE(window.isEnabled(kRunButton));
    EXPECT_FALSE(window.isEnabled(kStopMacrosButton));
}

TEST_F(MacroPlaybackTest, StopWhileStoppedIsHarmlessAndKeepsTheLastIds) {
    playback.stopMacros();
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(window.isEnabled(kRunButton));

    playback.startMacros();
    const auto ids = playback.macroHotkeyIds();
    playback.stopMacros();
    playback.stopMacros();
    EXPECT_EQ(playback.macroHotkeyIds(), ids);  // stopping keeps them for the next start
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(window.isEnabled(kRunButton));
}

TEST_F(MacroPlaybackTest, MacrosKeepAnsweringWhileAnotherProgramHoldsOneTrigger) {
    fake.input.takeByOtherProgram(kTrigger1);
    playback.startMacros();

    fake.input.pressPhysicalKey(kTrigger1);
    fake.input.pressPhysicalKey(kTrigger2);
    fake.scheduler.runAll();

    std::vector<Tap> expected = {{0, kTrigger1}};
    for (const Tap& t : evenly('K', 0, 10)) expected.push_back(t);
    EXPECT_EQ(taps(), expected);
}

}  // namespace
}  // namespace km::enhancement
