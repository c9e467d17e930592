// Lending of held keys while another program is in front, on a backend whose system hotkeys
// swallow the key-downs that pass (as Windows' RegisterHotKey does): what the system holds for
// us at each moment, and which key-downs are taken.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/InputThreadCore.h"
#include "platform/fake/FakeScheduler.h"

namespace km::platform {
namespace {

constexpr HotkeyValue kJ = 'J';

class SwallowingBackend final : public InputThreadCore {
  public:
    explicit SwallowingBackend(fake::FakeScheduler& scheduler)
        : InputThreadCore(LendingRules{.lendWhilePassing = true}), scheduler_(scheduler) {}
    ~SwallowingBackend() override { shutDown(); }

    bool systemHolds(HotkeyValue key) const { return held_.contains(key); }
    void bringToFront(bool ours) {
        ours_ = ours;
        foregroundChanged(ours);
    }
    bool down(HotkeyValue key) { return keyDown(key, kNoModifiers) == Verdict::Take; }
    bool up(HotkeyValue key) { return keyUp(key) == Verdict::Take; }

  protected:
    bool holdKey(HotkeyId id, ModifierSet, HotkeyValue key) override {
        keys_[id] = key;
        held_.insert(key);
        return true;
    }
    void releaseKey(HotkeyId id) override { held_.erase(keys_[id]); }
    SentKeys sendToSystem(std::span<const HotkeyValue>) override { return {true, false}; }
    void wake() override { runRequests(); }
    bool onInputThread() const override { return true; }
    Scheduler& scheduler() override { return scheduler_; }
    bool ourWindowInFront() const override { return ours_; }

  private:
    fake::FakeScheduler& scheduler_;
    std::map<HotkeyId, HotkeyValue> keys_;
    std::set<HotkeyValue> held_;
    bool ours_ = true;
};

class Presses final : public PressHandler {
  public:
    Presses(bool onlyInOurs, std::shared_ptr<int> count) : only_(onlyInOurs), count_(count) {}
    void onPress(HotkeyId) override { ++*count_; }
    bool onlyWhileOurWindowIsInFront() const override { return only_; }

  private:
    bool only_;
    std::shared_ptr<int> count_;
};

class ForegroundLending : public ::testing::Test {
  protected:
    void attach(bool onlyInOurs) {
        const HandlerId handler = input.attach(std::make_unique<Presses>(onlyInOurs, presses));
        const std::vector<HotkeyValue> keys{kJ};
        ASSERT_NE(input.install(handler, keys, nullptr)[0], kNoHotkeyId);
    }

    fake::FakeScheduler clock;
    SwallowingBackend input{clock};
    std::shared_ptr<int> presses = std::make_shared<int>(0);
};

TEST_F(ForegroundLending, KeysAreLentWhileAnotherProgramIsInFrontAndHeldAgainOnReturn) {
    attach(true);
    input.bringToFront(false);
    EXPECT_FALSE(input.systemHolds(kJ)) << "the system hotkey would swallow J";
    EXPECT_FALSE(input.down(kJ));
    EXPECT_FALSE(input.up(kJ));
    EXPECT_FALSE(input.systemHolds(kJ)) << "a key-up in the other program takes nothing back";

    input.bringToFront(true);
    EXPECT_TRUE(input.systemHolds(kJ));
    EXPECT_TRUE(input.down(kJ));
    EXPECT_TRUE(input.up(kJ));
    EXPECT_EQ(*presses, 1);
}

TEST_F(ForegroundLending, KeyDownInTheOtherProgramKeepsItsKeyLentUntilItsKeyUp) {
    attach(true);
    input.bringToFront(false);
    EXPECT_FALSE(input.down(kJ));
    input.bringToFront(true);
    EXPECT_FALSE(input.systemHolds(kJ)) << "J is still down in the other program";
    EXPECT_FALSE(input.up(kJ)) << "its key-up goes where its key-down went";
    EXPECT_TRUE(input.systemHolds(kJ));
    EXPECT_EQ(*presses, 0);
}

TEST_F(ForegroundLending, HandlerThatCountsEverywhereKeepsItsKeysHeld) {
    attach(false);
    input.bringToFront(false);
    EXPECT_TRUE(input.systemHolds(kJ));
    EXPECT_TRUE(input.down(kJ));
    EXPECT_TRUE(input.up(kJ));
    EXPECT_EQ(*presses, 1);
}

}  // namespace
}  // namespace km::platform
