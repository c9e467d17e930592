// The hotkeys and key synthesis of the input thread against a real X server: another client
// has the focused window and plays the user's keyboard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/x11/XInputThread.h"
#include "tests/gtk/XTestDisplay.h"

namespace km::gtk {
namespace {

using std::chrono::milliseconds;
using test::SeenKey;

constexpr HotkeyValue kC = 0x43;
constexpr HotkeyValue kJ = 0x4A;
constexpr HotkeyValue kX = 0x58;
constexpr HotkeyValue kRight = 0x27;
constexpr HotkeyValue kF10 = 0x79;
// How long a check waits for what must come, as long as a loaded machine may need. What must
// not come is checked after round trips that prove nothing earlier is still on its way.
constexpr milliseconds kPatience{30000};
constexpr milliseconds kStepDelay{1000};

std::vector<SeenKey> tapOf(const char* key) {
    return {{key, true}, {key, false}};
}

// Records the presses it gets, on whichever thread they come.
class RecordingHandler final : public platform::PressHandler {
  public:
    struct Record {
        std::mutex mutex;
        std::vector<HotkeyId> presses;
        std::thread::id destroyedOn;
        // Set by the test's thread, as the user-interface thread sets the pause flag; read on
        // the input thread at each key-down.
        std::atomic<bool> passing{false};
    };
    RecordingHandler(std::shared_ptr<Record> record, std::function<void()> onEachPress = {})
        : record_(std::move(record)), onEachPress_(std::move(onEachPress)) {}
    ~RecordingHandler() override {
        std::lock_guard lock(record_->mutex);
        record_->destroyedOn = std::this_thread::get_id();
    }
    void onPress(HotkeyId id) override {
        {
            std::lock_guard lock(record_->mutex);
            record_->presses.push_back(id);
        }
        if (onEachPress_) onEachPress_();
    }
    bool passes(HotkeyId) const override { return record_->passing.load(); }

  private:
    std::shared_ptr<Record> record_;
    std::function<void()> onEachPress_;
};

class XServices : public testing::Test {
  protected:
    void SetUp() override {
        thread = XInputThread::start();
        ASSERT_NE(thread, nullptr);
        handler = thread->attach(std::make_unique<RecordingHandler>(record));
        user.openFocusedWindow();
    }

    HotkeyId registerKey(HotkeyValue key) { return thread->install(handler, {&key, 1}, {})[0]; }
    void unregister(HotkeyId id) { thread->uninstall(handler, {&id, 1}); }
    bool send(std::vector<HotkeyValue> keys) {
        bool sent = false;
        thread->call([&] { sent = thread->services().keys.sendKeys(keys); });
        return sent;
    }
    // The presses the handler got: after `count` of them have come, and once the server and
    // the input thread have settled (the thread's answer to them included).
    std::vector<HotkeyId> notifiedAfter(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (pressCount() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds{2});
        return notified();
    }
    // The presses once every key the user sent so far has been handled, for checks that
    // nothing (more) came.
    std::vector<HotkeyId> notified() {
        thread->sync();
        std::lock_guard lock(record->mutex);
        return record->presses;
    }
    std::size_t pressCount() {
        std::lock_guard lock(record->mutex);
        return record->presses.size();
    }
    // The keys the focused window got: after `count` have come, and every key the server sent
    // it until the input thread had handled the user's keys (replays and keys it sent included).
    std::vector<SeenKey> seen(std::size_t count) {
        user.keysSeen(kPatience, count);
        thread->sync();
        return user.keysSeenUntilNow();
    }

    std::shared_ptr<RecordingHandler::Record> record = std::make_shared<RecordingHandler::Record>();
    std::unique_ptr<XInputThread> thread;
    platform::HandlerId handler = platform::kNoHandler;
    test::OtherClient user;
};

TEST_F(XServices, PressOfARegisteredKeyNotifiesAndNeverReachesTheFocusedWindow) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);

    user.press("j");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});
    // The grab is given up at once: other keys reach the game while the trigger is held, and
    // the trigger's key-up is taken as its key-down was.
    user.tap("x");
    user.release("j");
    EXPECT_EQ(seen(2), tapOf("x")) << test::describe(user.keysSeen({}));
    EXPECT_TRUE(user.keysDown().empty());
}

TEST_F(XServices, KeyTheHandlerLetsPassReachesTheFocusedWindowAndIsNoPressUntilTheFlagFalls) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);

    record->passing = true;
    user.tap("j");
    user.tap("j");
    EXPECT_EQ(seen(4),
              (std::vector<SeenKey>{{"j", true}, {"j", false}, {"j", true}, {"j", false}}));
    EXPECT_TRUE(notified().empty());

    record->passing = false;
    user.tap("j");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});
    EXPECT_EQ(seen(4).size(), 4u) << test::describe(user.keysSeen({}));
    EXPECT_TRUE(user.keysDown().empty());
}

TEST_F(XServices, KeyUpGoesWhereItsKeyDownWentWhenTheFlagChangesBetween) {
    ASSERT_NE(registerKey(kJ), kNoHotkeyId);

    record->passing = true;
    user.press("j");
    EXPECT_EQ(seen(1), (std::vector<SeenKey>{{"j", true}}));
    record->passing = false;
    user.release("j");
    EXPECT_EQ(seen(2), tapOf("j"));
    EXPECT_TRUE(notified().empty());

    user.press("j");
    EXPECT_EQ(notifiedAfter(1).size(), 1u);
    record->passing = true;
    user.release("j");
    user.tap("x");
    EXPECT_EQ(seen(4), (std::vector<SeenKey>{{"j", true}, {"j", false}, {"x", true}, {"x", false}}))
        << test::describe(user.keysSeen({}));
    EXPECT_TRUE(user.keysDown().empty());
}

TEST_F(XServices, KeyHeldByAnotherClientFailsAndCanBeTakenOnceFree) {
    test::OtherClient other;
    ASSERT_TRUE(other.grabKey("j"));

    EXPECT_EQ(registerKey(kJ), kNoHotkeyId);
    EXPECT_NE(registerKey(kC), kNoHotkeyId);  // a refusal spoils no other registration

    other.ungrabKey("j");
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);
    user.tap("j");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});
}

TEST_F(XServices, KeyRegisteredTwiceOrNoKeyRegistersNothing) {
    EXPECT_NE(registerKey(kJ), kNoHotkeyId);
    EXPECT_EQ(registerKey(kJ), kNoHotkeyId);
    EXPECT_EQ(registerKey(0), kNoHotkeyId);
    EXPECT_EQ(registerKey(0x07), kNoHotkeyId);  // a code of no key
}

TEST_F(XServices, CapsLockAndNumLockDoNotHideTheHotkey) {
    const HotkeyId id = registerKey(kF10);
    ASSERT_NE(id, kNoHotkeyId);
    struct Case {
        const char* locks;
        bool caps;
        bool num;
    };
    const Case cases[] = {{"none", false, false},
                          {"CapsLock", true, false},
                          {"CapsLock and NumLock", true, true},
                          {"NumLock", false, true}};
    std::size_t expected = 0;
    for (const Case& c : cases) {
        if (user.capsLockOn() != c.caps) user.tap("Caps_Lock");
        if (user.numLockOn() != c.num) user.tap("Num_Lock");
        ASSERT_EQ(user.capsLockOn(), c.caps) << c.locks;
        ASSERT_EQ(user.numLockOn(), c.num) << c.locks;
        user.tap("F10");
        EXPECT_EQ(notifiedAfter(++expected).size(), expected) << c.locks;
    }
    EXPECT_EQ(notified(), std::vector<HotkeyId>(4, id));
}

// A new layout moves J to another key: the hotkey is on the key that now types J, and the key
// that typed J before now types K and reaches the window.
TEST_F(XServices, HotkeyFollowsItsKeyToWhereANewKeyboardMapPutsIt) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);
    user.swapKeys("j", "k");
    thread->sync();  // the input thread has heard of the new map

    user.tap("k");  // the key J was on
    EXPECT_EQ(seen(2), tapOf("k")) << test::describe(user.keysSeen({}));
    EXPECT_TRUE(notified().empty());
    user.tap("j");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});

    user.swapKeys("j", "k");
    thread->sync();
    user.tap("j");
    EXPECT_EQ(notifiedAfter(2), (std::vector<HotkeyId>{id, id}));
    EXPECT_EQ(user.keysSeenUntilNow(), tapOf("k")) << "no J reached the window";
}

TEST_F(XServices, UnregisteredKeyReachesTheWindowAgainAndIsFreeForOthers) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);
    unregister(id);
    user.tap("j");
    EXPECT_EQ(seen(2), tapOf("j"));
    EXPECT_TRUE(notified().empty());
    test::OtherClient other;
    EXPECT_TRUE(other.grabKey("j"));
}

TEST_F(XServices, OurOwnKeyReachesTheWindowOnceAndNeverRaisesOurHotkey) {
    ASSERT_NE(registerKey(kC), kNoHotkeyId);

    ASSERT_TRUE(send({kC}));
    EXPECT_EQ(seen(2), tapOf("c"));
    EXPECT_TRUE(notified().empty());

    // The grab is back: the user's own C is still the hotkey.
    user.tap("c");
    EXPECT_EQ(notifiedAfter(1).size(), 1u);
    EXPECT_EQ(seen(2), tapOf("c"));
}

TEST_F(XServices, TriggerSentAsItselfWhileHeldGivesExactlyOneKey) {
    thread->detach(handler);
    handler = thread->attach(std::make_unique<RecordingHandler>(record, [this] {
        const HotkeyValue c = kC;
        thread->services().keys.sendKeys({&c, 1});
    }));
    const HotkeyId id = registerKey(kC);
    ASSERT_NE(id, kNoHotkeyId);

    user.press("c");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});
    user.release("c");
    EXPECT_EQ(seen(2), tapOf("c")) << test::describe(user.keysSeen({}));
    EXPECT_EQ(notified().size(), 1u);
    EXPECT_TRUE(user.keysDown().empty());
}

TEST_F(XServices, KeyTheUserHoldsIsSentAsAFreshPressAndLeftUp) {
    user.press("x");
    ASSERT_TRUE(send({kX}));
    EXPECT_EQ(seen(4),
              (std::vector<SeenKey>{{"x", true}, {"x", false}, {"x", true}, {"x", false}}));
    EXPECT_TRUE(user.keysDown().empty());
    user.release("x");  // the server has it up already: no second key-up
    EXPECT_EQ(seen(4).size(), 4u);
}

TEST_F(XServices, ChordArrivesHeldTogetherAndLeavesNoKeyDown) {
    ASSERT_NE(registerKey(kC), kNoHotkeyId);
    ASSERT_TRUE(send({kRight, kC}));
    EXPECT_EQ(seen(4),
              (std::vector<SeenKey>{{"Right", true}, {"c", true}, {"c", false}, {"Right", false}}));
    EXPECT_TRUE(user.keysDown().empty());
    EXPECT_TRUE(notified().empty());
}

TEST_F(XServices, NoKeyInAChordPressesNothingAndTheRestStillGoOut) {
    EXPECT_TRUE(send({kX, 0, kC}));
    EXPECT_EQ(seen(4),
              (std::vector<SeenKey>{{"x", true}, {"c", true}, {"c", false}, {"x", false}}));
    EXPECT_FALSE(send({0x07, kX}));  // a code of no key fails, the X still goes out
    EXPECT_EQ(seen(6).size(), 6u);
    EXPECT_TRUE(user.keysDown().empty());
}

TEST_F(XServices, ValuesThatNameNoKeyRegisterNothingAndPressNothing) {
    for (HotkeyValue value : {0, -7, 255, 256, 1000}) EXPECT_EQ(registerKey(value), kNoHotkeyId);
    EXPECT_TRUE(send({256, kX, -7}));
    EXPECT_EQ(seen(2), tapOf("x"));
}

TEST_F(XServices, KeysOfAnotherHandlerOrAfterDetachRaiseNothing) {
    auto other = std::make_shared<RecordingHandler::Record>();
    const platform::HandlerId second = thread->attach(std::make_unique<RecordingHandler>(other));
    const HotkeyId id = registerKey(kJ);
    const HotkeyValue x = kX;
    const HotkeyId otherId = thread->install(second, {&x, 1}, {})[0];
    thread->uninstall(second, {&id, 1});  // not its registration: nothing happens

    user.tap("j");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});
    thread->detach(second);
    std::thread::id inputThread;
    thread->call([&] { inputThread = std::this_thread::get_id(); });
    EXPECT_EQ(other->destroyedOn, inputThread);  // destroyed where it lived
    user.tap("x");                               // its key is free again and reaches the window
    EXPECT_EQ(seen(2), tapOf("x"));
    EXPECT_TRUE(other->presses.empty());
    EXPECT_NE(otherId, kNoHotkeyId);
}

TEST_F(XServices, DetachCancelsTheStepsAHandlerScheduled) {
    thread->detach(handler);
    // A handler that sends X a while (kStepDelay) after each press, and cancels the step when it
    // goes. The while is long, so that the detach comes first however slow the machine is.
    class Delayed final : public platform::PressHandler {
      public:
        Delayed(platform::InputServices services, bool& scheduled)
            : services_(services), scheduled_(scheduled) {}
        ~Delayed() override { services_.scheduler.cancel(step_); }
        void onPress(HotkeyId) override {
            step_ = services_.scheduler.callAt(services_.scheduler.now() + kStepDelay, [this] {
                const HotkeyValue x = kX;
                services_.keys.sendKeys({&x, 1});
            });
            scheduled_ = true;
        }

      private:
        platform::InputServices services_;
        bool& scheduled_;
        platform::TimerId step_ = 0;
    };
    bool scheduled = false;
    handler = thread->attach(std::make_unique<Delayed>(thread->services(), scheduled));
    ASSERT_NE(registerKey(kJ), kNoHotkeyId);
    user.tap("j");
    thread->sync();
    const auto pressHandledBy = std::chrono::steady_clock::now();
    ASSERT_TRUE(scheduled);
    thread->detach(handler);
    // Past the step's time the thread runs a due step before a task posted after it.
    std::this_thread::sleep_until(pressHandledBy + kStepDelay + milliseconds{100});
    thread->sync();
    EXPECT_TRUE(user.keysSeenUntilNow().empty()) << test::describe(user.keysSeen({}));
}

TEST_F(XServices, EndingTheThreadLiftsEveryGrab) {
    ASSERT_NE(registerKey(kJ), kNoHotkeyId);
    thread.reset();
    test::OtherClient other;
    EXPECT_TRUE(other.grabKey("j"));
    EXPECT_TRUE(user.keysDown().empty());
}

}  // namespace
}  // namespace km::gtk
