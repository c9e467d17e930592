// The hotkeys and key synthesis of the input thread against a real X server: another client
// has the focused window and plays the user's keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gtk/services/XInputThread.h"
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
constexpr NativeHandle kOwner{1};
constexpr NativeHandle kReceiver{2};
constexpr milliseconds kSettle{150};

std::vector<SeenKey> tapOf(const char* key) {
    return {{key, true}, {key, false}};
}

class XServices : public testing::Test {
  protected:
    void SetUp() override {
        thread = XInputThread::start();
        ASSERT_NE(thread, nullptr);
        thread->runAndWait([this] {
            thread->hotkeys().setSink([this](NativeHandle receiver, HotkeyId id) {
                std::lock_guard lock(mutex);
                notifications.push_back({receiver.value, id});
            });
        });
        user.openFocusedWindow();
    }

    HotkeyId registerKey(HotkeyValue key) {
        HotkeyId id = kNoHotkeyId;
        thread->runAndWait(
            [&] { id = thread->hotkeys().registerHotkey(kOwner, kReceiver, 0, key); });
        return id;
    }
    void unregister(HotkeyId id) {
        thread->runAndWait([&] { thread->hotkeys().unregisterHotkey(kOwner, id); });
    }
    bool send(std::vector<HotkeyValue> keys) {
        bool sent = false;
        thread->runAndWait([&] { sent = thread->keys().sendKeys(keys); });
        return sent;
    }
    // Notifications seen so far, after waiting for `count` of them (or the settle time).
    std::vector<HotkeyId> notified(std::size_t count = SIZE_MAX) {
        const auto deadline = std::chrono::steady_clock::now() + kSettle;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (notifications.size() >= count || std::chrono::steady_clock::now() > deadline) {
                    std::vector<HotkeyId> ids;
                    for (const auto& n : notifications) {
                        EXPECT_EQ(n.first, kReceiver.value);
                        ids.push_back(n.second);
                    }
                    return ids;
                }
            }
            std::this_thread::sleep_for(milliseconds{2});
        }
    }

    std::unique_ptr<XInputThread> thread;
    test::OtherClient user;
    std::mutex mutex;
    std::vector<std::pair<std::uintptr_t, HotkeyId>> notifications;
};

TEST_F(XServices, PressOfARegisteredKeyNotifiesAndNeverReachesTheFocusedWindow) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);

    user.press("j");
    EXPECT_EQ(notified(1), std::vector<HotkeyId>{id});
    // The grab is given up at once: other keys reach the game while the trigger is held, and
    // the trigger's key-up is taken as its key-down was.
    user.tap("x");
    user.release("j");
    EXPECT_EQ(user.keysSeen(kSettle), tapOf("x")) << test::describe(user.keysSeen(kSettle));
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
    EXPECT_EQ(notified(1), std::vector<HotkeyId>{id});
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
        EXPECT_EQ(notified(++expected).size(), expected) << c.locks;
    }
    EXPECT_EQ(notified(), std::vector<HotkeyId>(4, id));
}

TEST_F(XServices, UnregisteredKeyReachesTheWindowAgainAndIsFreeForOthers) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);
    unregister(id);
    user.tap("j");
    EXPECT_EQ(user.keysSeen(kSettle, 2), tapOf("j"));
    EXPECT_TRUE(notified().empty());
    test::OtherClient other;
    EXPECT_TRUE(other.grabKey("j"));
}

TEST_F(XServices, OurOwnKeyReachesTheWindowOnceAndNeverRaisesOurHotkey) {
    ASSERT_NE(registerKey(kC), kNoHotkeyId);

    ASSERT_TRUE(send({kC}));
    EXPECT_EQ(user.keysSeen(kSettle), tapOf("c"));
    EXPECT_TRUE(notified().empty());

    // The grab is back: the user's own C is still the hotkey.
    user.tap("c");
    EXPECT_EQ(notified(1).size(), 1u);
    EXPECT_EQ(user.keysSeen(kSettle), tapOf("c"));
}

TEST_F(XServices, TriggerSentAsItselfWhileHeldGivesExactlyOneKey) {
    const HotkeyId id = registerKey(kC);
    ASSERT_NE(id, kNoHotkeyId);
    thread->runAndWait([this] {
        thread->hotkeys().setSink([this](NativeHandle, HotkeyId pressed) {
            {
                std::lock_guard lock(mutex);
                notifications.push_back({kReceiver.value, pressed});
            }
            const HotkeyValue c = kC;
            thread->keys().sendKeys({&c, 1});
        });
    });

    user.press("c");
    EXPECT_EQ(notified(1), std::vector<HotkeyId>{id});
    user.release("c");
    EXPECT_EQ(user.keysSeen(kSettle), tapOf("c")) << test::describe(user.keysSeen(kSettle));
    EXPECT_EQ(notified().size(), 1u);
    EXPECT_TRUE(user.keysDown().empty());
}

TEST_F(XServices, ChordArrivesHeldTogetherAndLeavesNoKeyDown) {
    ASSERT_NE(registerKey(kC), kNoHotkeyId);
    ASSERT_TRUE(send({kRight, kC}));
    EXPECT_EQ(user.keysSeen(kSettle),
              (std::vector<SeenKey>{{"Right", true}, {"c", true}, {"c", false}, {"Right", false}}));
    EXPECT_TRUE(user.keysDown().empty());
    EXPECT_TRUE(notified().empty());
}

TEST_F(XServices, NoKeyInAChordPressesNothingAndTheRestStillGoOut) {
    EXPECT_TRUE(send({kX, 0, kC}));
    EXPECT_EQ(user.keysSeen(kSettle),
              (std::vector<SeenKey>{{"x", true}, {"c", true}, {"c", false}, {"x", false}}));
    EXPECT_FALSE(send({0x07, kX}));  // a code of no key fails, the X still goes out
    EXPECT_EQ(user.keysSeen(kSettle).size(), 6u);
    EXPECT_TRUE(user.keysDown().empty());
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
