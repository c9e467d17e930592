#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/FakeInput.h"
#include "platform/fake/FakeScheduler.h"

namespace km::fake {
namespace {

constexpr NativeHandle kOwner{0x100};
constexpr NativeHandle kReceiver{0x101};
constexpr HotkeyValue kA = 0x41;
constexpr HotkeyValue kB = 0x42;
constexpr HotkeyValue kC = 0x43;

KeyEvent down(HotkeyValue key) {
    return {{}, key, true, "game"};
}
KeyEvent up(HotkeyValue key) {
    return {{}, key, false, "game"};
}

class FakeInputTest : public testing::Test {
  protected:
    FakeInputTest() {
        input.setFocus("game");
        input.setNotificationSink([this](NativeHandle receiver, HotkeyId id) {
            sunk.push_back({receiver, id});
        });
    }
    HotkeyId registerKey(HotkeyValue key) {
        return input.registerHotkey(kOwner, kReceiver, platform::kNoModifiers, key);
    }

    struct Sunk {
        NativeHandle receiver;
        HotkeyId id;
    };
    FakeScheduler clock;
    FakeInput input{clock};
    std::vector<Sunk> sunk;
};

TEST_F(FakeInputTest, RegisteredKeyPressBecomesNotificationOfItsReceiverAndReachesNoWindow) {
    const HotkeyId id = registerKey(kA);
    ASSERT_NE(id, kNoHotkeyId);

    input.pressPhysicalKey(kA);

    ASSERT_EQ(sunk.size(), 1u);
    EXPECT_EQ(sunk[0].receiver, kReceiver);
    EXPECT_EQ(sunk[0].id, id);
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
    ASSERT_EQ(sunk.size(), 1u);
    EXPECT_EQ(sunk[0].id, first);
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

    input.unregisterHotkey(kOwner, kNoHotkeyId);
    input.unregisterHotkey(kOwner, id + 100);
    input.unregisterHotkey(NativeHandle{0x999}, id);  // right id, wrong owner

    EXPECT_TRUE(input.isRegistered(kA));
    input.unregisterHotkey(kOwner, id);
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
