// What only the fake keyboard does: its windows, its clock and its failures. What every input
// thread promises is in the contract suite.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "platform/fake/FakeInput.h"
#include "platform/fake/FakeScheduler.h"

namespace km::fake {
namespace {

constexpr HotkeyValue kA = 0x41;
constexpr HotkeyValue kB = 0x42;
constexpr HotkeyValue kC = 0x43;

KeyEvent down(HotkeyValue key) {
    return {{}, key, true, "game"};
}
KeyEvent up(HotkeyValue key) {
    return {{}, key, false, "game"};
}

// Sends what it is told to on the input thread.
class SendingHandler final : public platform::PressHandler {
  public:
    explicit SendingHandler(platform::InputServices services) : services_(services) {}
    void onPress(HotkeyId) override {}
    bool send(std::vector<HotkeyValue> keys) { return services_.keys.sendKeys(keys); }

  private:
    platform::InputServices services_;
};

class FakeInputTest : public testing::Test {
  protected:
    FakeInputTest() { input.setFocus("game"); }
    bool send(std::vector<HotkeyValue> keys) {
        bool sent = false;
        input.post(handler, [&](platform::PressHandler& on) {
            sent = static_cast<SendingHandler&>(on).send(keys);
        });
        return sent;
    }

    FakeScheduler clock;
    FakeInput input{clock};
    platform::HandlerId handler = input.attach(std::make_unique<SendingHandler>(input.services()));
};

TEST_F(FakeInputTest, InputGoesToWhicheverWindowHasTheFocusAtThatMoment) {
    send({kA});
    input.setFocus("editor");
    send({kB});
    input.pressPhysicalKey(kC);

    EXPECT_EQ(input.receivedBy("game"), (std::vector<KeyEvent>{down(kA), up(kA)}));
    EXPECT_EQ(input.receivedBy("editor"), (std::vector<KeyEvent>{{{}, kB, true, "editor"},
                                                                 {{}, kB, false, "editor"},
                                                                 {{}, kC, true, "editor"},
                                                                 {{}, kC, false, "editor"}}));
}

TEST_F(FakeInputTest, WindowThatLostTheFocusBeforeAKeyUpStillHoldsTheKey) {
    input.physicalKeyDown(kA);
    input.setFocus("editor");
    input.physicalKeyUp(kA);

    EXPECT_EQ(input.keysHeldBy("game"), std::set<HotkeyValue>{kA});
    EXPECT_TRUE(input.keysHeldBy("editor").empty());
    EXPECT_EQ(input.keysHeld(), std::set<HotkeyValue>{kA});
    input.setFocus("game");
    input.physicalKeyDown(kA);
    input.physicalKeyUp(kA);
    EXPECT_TRUE(input.keysHeld().empty());
}

TEST_F(FakeInputTest, PressTheSystemRefusesFailsTheSendAndTheOtherKeysStillGoOutAndUp) {
    input.failPressesOf(kB);

    EXPECT_FALSE(send({kA, kB, kC}));

    EXPECT_EQ(input.receivedBy("game"),
              (std::vector<KeyEvent>{down(kA), down(kC), up(kC), up(kA)}));
    EXPECT_TRUE(input.keysHeld().empty());
}

TEST_F(FakeInputTest, AnotherCopysSendsReachTheSameWindowsButAreNotOnThisCopysRecord) {
    std::unique_ptr<FakeInput> copy = input.anotherCopy();
    const platform::HandlerId copyHandler =
        copy->attach(std::make_unique<SendingHandler>(copy->services()));
    copy->post(copyHandler,
               [](platform::PressHandler& on) { static_cast<SendingHandler&>(on).send({kA}); });

    EXPECT_EQ(input.receivedBy("game"), (std::vector<KeyEvent>{down(kA), up(kA)}));
    EXPECT_EQ(copy->receivedBy("game"), input.receivedBy("game"));
    EXPECT_TRUE(input.synthesised().empty());
    EXPECT_EQ(copy->synthesised().size(), 2u);
}

TEST_F(FakeInputTest, EventsCarryTheVirtualTimeTheyHappenedAt) {
    clock.advanceTo(std::chrono::milliseconds{42});
    input.pressPhysicalKey(kA);
    clock.advanceTo(std::chrono::milliseconds{50});
    send({kB});

    const auto received = input.receivedBy("game");
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].time, std::chrono::milliseconds{42});
    EXPECT_EQ(received[2].time, std::chrono::milliseconds{50});
}

}  // namespace
}  // namespace km::fake
