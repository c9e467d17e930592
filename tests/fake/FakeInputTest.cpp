#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/fake/FakeInput.h"
#include "platform/fake/FakeScheduler.h"

namespace km::fake {
namespace {

constexpr HotkeyValue kA = 0x41;
constexpr HotkeyValue kB = 0x42;
constexpr HotkeyValue kC = 0x43;
constexpr HotkeyValue kShift = 0x10;

KeyEvent down(HotkeyValue key) {
    return {{}, key, true, "game"};
}
KeyEvent up(HotkeyValue key) {
    return {{}, key, false, "game"};
}

// Notes every press it is given, and counts itself among the living.
class NotingHandler final : public platform::PressHandler {
  public:
    NotingHandler(std::vector<HotkeyId>& presses, int& alive) : presses_(presses), alive_(alive) {
        ++alive_;
    }
    ~NotingHandler() override { --alive_; }
    void onPress(HotkeyId id) override { presses_.push_back(id); }

  private:
    std::vector<HotkeyId>& presses_;
    int& alive_;
};

class FakeInputTest : public testing::Test {
  protected:
    FakeInputTest() { input.setFocus("game"); }
    HotkeyId registerKey(HotkeyValue key) {
        return input.registerHotkey(handler, platform::kNoModifiers, key);
    }

    FakeScheduler clock;
    FakeInput input{clock};
    std::vector<HotkeyId> sunk;
    int alive = 0;
    platform::HandlerId handler = input.attach(std::make_unique<NotingHandler>(sunk, alive));
};

TEST_F(FakeInputTest, RegisteredKeyPressBecomesAPressOfItsHandlerAndReachesNoWindow) {
    std::vector<HotkeyId> otherPresses;
    const platform::HandlerId other =
        input.attach(std::make_unique<NotingHandler>(otherPresses, alive));
    const HotkeyId id = registerKey(kA);
    const HotkeyId otherId = input.registerHotkey(other, platform::kNoModifiers, kB);
    ASSERT_NE(id, kNoHotkeyId);

    input.pressPhysicalKey(kA);
    input.pressPhysicalKey(kB);

    EXPECT_EQ(sunk, std::vector<HotkeyId>{id});
    EXPECT_EQ(otherPresses, std::vector<HotkeyId>{otherId});
    EXPECT_TRUE(input.receivedBy("game").empty());
}

TEST_F(FakeInputTest, KeyUpPassesWhenTheKeyDownItEndsPassedWithShiftHeld) {
    registerKey(kA);

    input.physicalKeyDown(kA);  // taken
    input.physicalKeyDown(kShift);
    input.physicalKeyDown(kA);  // a repeat with Shift held is no press of a bare registration
    input.physicalKeyUp(kA);
    input.physicalKeyUp(kShift);

    EXPECT_EQ(sunk.size(), 1u);
    EXPECT_EQ(input.receivedBy("game"),
              (std::vector<KeyEvent>{down(kShift), down(kA), up(kA), up(kShift)}));
    EXPECT_TRUE(input.keysHeld().empty());
}

TEST_F(FakeInputTest, DetachDestroysTheHandlerAndFreesItsKeys) {
    registerKey(kA);

    input.detach(handler);

    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(input.isRegistered(kA));
    input.pressPhysicalKey(kA);
    EXPECT_TRUE(sunk.empty());
    EXPECT_EQ(input.receivedBy("game"), (std::vector<KeyEvent>{down(kA), up(kA)}));
}

TEST_F(FakeInputTest, ValuesThatNameNoKeyRegisterNothingAndPressNothing) {
    for (HotkeyValue value : {0, 255, 256, -7, 1000}) {
        EXPECT_EQ(registerKey(value), kNoHotkeyId) << value;
        const std::vector<HotkeyValue> tap = {value};
        EXPECT_TRUE(input.sendKeys(tap)) << value;
    }
    EXPECT_EQ(input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(input.receivedBy("game").empty());
}

TEST_F(FakeInputTest, KeyTakenByAnotherProgramFailsAndItsPressReachesTheFocusedWindow) {
    input.takeByOtherProgram(kA);

    EXPECT_EQ(registerKey(kA), kNoHotkeyId);
    EXPECT_FALSE(input.isRegistered(kA));

    input.pressPhysicalKey(kA);
    EXPECT_TRUE(sunk.empty());
    EXPECT_EQ(input.receivedBy("game"), (std::vector<KeyEvent>{down(kA), up(kA)}));
}

TEST_F(FakeInputTest, KeyRegisteredAlreadyFailsTheSecondTime) {
    const HotkeyId first = registerKey(kA);
    EXPECT_NE(first, kNoHotkeyId);
    EXPECT_EQ(registerKey(kA), kNoHotkeyId);
    EXPECT_EQ(input.activeRegistrationCount(), 1u);

    input.pressPhysicalKey(kA);
    EXPECT_EQ(sunk, std::vector<HotkeyId>{first});
}

TEST_F(FakeInputTest, KeyZeroGivesNoIdentifierAndRegistersNothing) {
    EXPECT_EQ(registerKey(0), kNoHotkeyId);
    EXPECT_EQ(input.activeRegistrationCount(), 0u);
    EXPECT_FALSE(input.isRegistered(0));
    ASSERT_EQ(input.registrations().size(), 1u);  // the request itself is on record
    EXPECT_EQ(input.registrations()[0].key, 0);
}

TEST_F(FakeInputTest, UnregisteringUnknownIdentifiersLeavesRegistrationsAlone) {
    const HotkeyId id = registerKey(kA);

    input.unregisterHotkey(handler, kNoHotkeyId);
    input.unregisterHotkey(handler, id + 100);
    input.unregisterHotkey(handler + 1, id);  // right id, another handler

    EXPECT_TRUE(input.isRegistered(kA));
    input.unregisterHotkey(handler, id);
    EXPECT_FALSE(input.isRegistered(kA));
    EXPECT_NE(registerKey(kA), kNoHotkeyId);  // free again
}

TEST_F(FakeInputTest, SynthesisedKeysReachTheFocusedWindowEvenWhenRegisteredAndNeverNotify) {
    registerKey(kC);
    const std::vector<HotkeyValue> tap = {kC};

    EXPECT_TRUE(input.sendKeys(tap));

    EXPECT_EQ(input.receivedBy("game"), (std::vector<KeyEvent>{down(kC), up(kC)}));
    EXPECT_TRUE(sunk.empty());
    EXPECT_TRUE(input.notifications().empty());
}

TEST_F(FakeInputTest, InputGoesToWhicheverWindowHasTheFocusAtThatMoment) {
    const std::vector<HotkeyValue> tap = {kA};
    input.sendKeys(tap);
    input.setFocus("editor");
    input.sendKeys(tap);

    EXPECT_EQ(input.receivedBy("game").size(), 2u);
    EXPECT_EQ(input.receivedBy("editor").size(), 2u);
}

struct ChordCase {
    const char* rule;
    std::vector<HotkeyValue> keys;
    std::vector<HotkeyValue> failing;
    std::vector<KeyEvent> received;
    bool allSent;
};

TEST_F(FakeInputTest, ChordsPressInOrderReleaseInReverseAndReleaseEverythingPressed) {
    const std::vector<ChordCase> cases = {
        {"two keys", {kA, kC}, {}, {down(kA), down(kC), up(kC), up(kA)}, true},
        {"three keys",
         {kA, kB, kC},
         {},
         {down(kA), down(kB), down(kC), up(kC), up(kB), up(kA)},
         true},
        {"zero presses nothing", {kA, 0, kC}, {}, {down(kA), down(kC), up(kC), up(kA)}, true},
        {"all zero", {0, 0, 0}, {}, {}, true},
        {"a failing press leaves the others",
         {kA, kB, kC},
         {kB},
         {down(kA), down(kC), up(kC), up(kA)},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        FakeScheduler caseClock;
        FakeInput caseInput{caseClock};
        caseInput.setFocus("game");
        for (HotkeyValue key : c.failing) caseInput.failPressesOf(key);

        EXPECT_EQ(caseInput.sendKeys(c.keys), c.allSent);

        EXPECT_EQ(caseInput.receivedBy("game"), c.received);
        EXPECT_TRUE(caseInput.keysHeld().empty());
        ASSERT_EQ(caseInput.requests().size(), 1u);
        EXPECT_EQ(caseInput.requests()[0], c.keys);
    }
}

TEST_F(FakeInputTest, EventsCarryTheVirtualTimeTheyHappenedAt) {
    clock.advanceTo(std::chrono::milliseconds{42});
    input.pressPhysicalKey(kA);

    const auto received = input.receivedBy("game");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].time, std::chrono::milliseconds{42});
}

}  // namespace
}  // namespace km::fake
