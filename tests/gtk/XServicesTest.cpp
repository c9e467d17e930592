// What only the X11 input thread does, against a real X server: the grab of the whole keyboard,
// the lock modifiers, the keypad's levels, keyboard maps and XTest (the promises every input
// thread keeps are in tests/contract/InputContract.h, run here by XInputContractTest.cpp).
// Another client has the focused window and plays the user's keyboard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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

constexpr HotkeyValue kJ = 0x4A;
constexpr HotkeyValue kX = 0x58;
constexpr HotkeyValue kF10 = 0x79;
constexpr HotkeyValue kNumpad4 = 0x64;
// How long a check waits for what must come, as long as a loaded machine may need. What must
// not come is checked after round trips that prove nothing earlier is still on its way.
constexpr milliseconds kPatience{30000};

std::vector<SeenKey> tapOf(const char* key) {
    return {{key, true}, {key, false}};
}

// Records the presses it gets, and the thread it is destroyed on.
class RecordingHandler final : public platform::PressHandler {
  public:
    struct Record {
        std::mutex mutex;
        std::vector<HotkeyId> presses;
        std::thread::id destroyedOn;
    };
    explicit RecordingHandler(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ~RecordingHandler() override {
        std::lock_guard lock(record_->mutex);
        record_->destroyedOn = std::this_thread::get_id();
    }
    void onPress(HotkeyId id) override {
        std::lock_guard lock(record_->mutex);
        record_->presses.push_back(id);
    }

  private:
    std::shared_ptr<Record> record_;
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
    void setLocks(bool caps, bool num) {
        if (user.capsLockOn() != caps) user.tap("Caps_Lock");
        if (user.numLockOn() != num) user.tap("Num_Lock");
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

// The press of a grabbed key grabs the whole keyboard; taking the press ends that grab at once,
// so that other keys reach the game while the trigger is held, and the trigger's key-up is
// taken as its key-down was.
TEST_F(XServices, TakenPressLetsTheKeyboardGoWhileTheTriggerIsHeld) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);

    user.press("j");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});
    user.tap("x");
    user.release("j");
    EXPECT_EQ(seen(2), tapOf("x")) << test::describe(user.keysSeen({}));
    EXPECT_TRUE(user.keysDown().empty());
}

// The server cannot repeat a trigger whose press was taken (the key is up for it from then
// on), so the thread repeats it, at the keyboard's own delay and rate, until the key comes up.
TEST_F(XServices, HeldTriggerRepeatsAtTheKeyboardsRateUntilItComesUp) {
    const HotkeyId id = registerKey(kJ);
    ASSERT_NE(id, kNoHotkeyId);

    user.press("j");
    std::this_thread::sleep_for(milliseconds{1200});
    user.release("j");
    const std::size_t whileHeld = notified().size();
    EXPECT_GT(whileHeld, 1u) << "pressed again while held";
    std::this_thread::sleep_for(milliseconds{500});
    EXPECT_EQ(notified().size(), whileHeld) << "and never after it came up";
    EXPECT_TRUE(user.keysDown().empty());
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
        setLocks(c.caps, c.num);
        ASSERT_EQ(user.capsLockOn(), c.caps) << c.locks;
        ASSERT_EQ(user.numLockOn(), c.num) << c.locks;
        user.tap("F10");
        EXPECT_EQ(notifiedAfter(++expected).size(), expected) << c.locks;
    }
    EXPECT_EQ(notified(), std::vector<HotkeyId>(4, id));
}

// The keypad's keys are its digits with NumLock on and the navigation keys with it off, as the
// Windows keyboard reports them: a hotkey on keypad 4 is not pressed by the Left arrow it types
// with NumLock off, which reaches the window.
TEST_F(XServices, KeypadHotkeyIsPressedByItsKeyOnlyWithNumLockOn) {
    const HotkeyId id = registerKey(kNumpad4);
    ASSERT_NE(id, kNoHotkeyId);

    setLocks(false, true);
    const std::size_t lockKeys = seen(0).size();
    user.tap("KP_4");
    EXPECT_EQ(notifiedAfter(1), std::vector<HotkeyId>{id});
    EXPECT_EQ(seen(0).size(), lockKeys) << test::describe(user.keysSeen({}));

    setLocks(false, false);
    const std::vector<SeenKey> before = seen(0);
    user.tap("KP_4");
    const std::vector<SeenKey> after = seen(before.size() + 2);
    EXPECT_EQ(std::vector<SeenKey>(after.begin() + static_cast<std::ptrdiff_t>(before.size()),
                                   after.end()),
              tapOf("KP_Left"))
        << test::describe(after);
    EXPECT_EQ(notified(), std::vector<HotkeyId>{id});
    EXPECT_TRUE(user.keysDown().empty());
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

// The server drops the press of a key that is down already: a key the user holds is released
// first, so that the game sees our press.
TEST_F(XServices, KeyTheUserHoldsIsSentAsAFreshPressAndLeftUp) {
    user.press("x");
    ASSERT_TRUE(send({kX}));
    EXPECT_EQ(seen(4),
              (std::vector<SeenKey>{{"x", true}, {"x", false}, {"x", true}, {"x", false}}));
    EXPECT_TRUE(user.keysDown().empty());
    user.release("x");  // the server has it up already: no second key-up
    EXPECT_EQ(seen(4).size(), 4u);
}

// A code that names a key but lies on no key of the keyboard map (0x07 is no key of a PC
// keyboard) cannot be held or sent; the rest of a chord still goes out.
TEST_F(XServices, KeyOnNoKeyCodeIsNeitherRegisteredNorSent) {
    EXPECT_EQ(registerKey(0x07), kNoHotkeyId);
    EXPECT_FALSE(send({0x07, kX}));
    EXPECT_EQ(seen(2), tapOf("x"));
    EXPECT_TRUE(user.keysDown().empty());
}

TEST_F(XServices, DetachedHandlerIsDestroyedOnTheInputThread) {
    auto other = std::make_shared<RecordingHandler::Record>();
    const platform::HandlerId second = thread->attach(std::make_unique<RecordingHandler>(other));
    thread->detach(second);
    std::thread::id inputThread;
    thread->call([&] { inputThread = std::this_thread::get_id(); });
    EXPECT_EQ(other->destroyedOn, inputThread);
    EXPECT_NE(inputThread, std::this_thread::get_id());
}

TEST_F(XServices, EndingTheThreadLiftsEveryGrab) {
    ASSERT_NE(registerKey(kJ), kNoHotkeyId);
    thread.reset();
    test::OtherClient other;
    EXPECT_TRUE(other.grabKey("j"));
    EXPECT_TRUE(user.keysDown().empty());
}

// Runs `work` on a thread of its own; a hang ends the test program with a message, since a thread
// that never returns cannot be joined.
void endsWithin(std::chrono::seconds limit, const char* what, std::function<void()> work) {
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    std::thread([done, work = std::move(work)] {
        work();
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->changed.notify_all();
    }).detach();
    std::unique_lock lock(done->mutex);
    if (!done->changed.wait_for(lock, limit, [&] { return done->done; })) {
        std::fprintf(stderr, "HANG: %s did not return within %lld s\n", what,
                     static_cast<long long>(limit.count()));
        std::_Exit(1);
    }
}

// A logout ends the X server and the program at nearly the same moment: the thread ends with
// its connection, without ending the program from inside it, and every request of the
// user-interface thread, made while the server goes or after, returns, as does the end.
TEST(XInputThreadEnd, RequestsAndTheEndReturnWhenTheServerGoesAwayMeanwhile) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) test::startVirtualDisplay();
        std::unique_ptr<XInputThread> thread = XInputThread::start();
        ASSERT_NE(thread, nullptr);
        auto record = std::make_shared<RecordingHandler::Record>();
        const platform::HandlerId handler =
            thread->attach(std::make_unique<RecordingHandler>(record));
        std::atomic<bool> serverGone{false};
        HotkeyId afterwards = 0;
        std::thread requests([&] {
            const HotkeyValue key = kJ;
            // Remap mode started and stopped over and over, as the server goes away.
            while (!serverGone) {
                const std::vector<HotkeyId> ids = thread->install(handler, {&key, 1}, {});
                thread->uninstall(handler, ids);
            }
            afterwards = thread->install(handler, {&key, 1}, {})[0];
            thread->detach(handler);
        });
        std::this_thread::sleep_for(milliseconds{round % 7});
        test::stopVirtualDisplay();
        serverGone = true;
        endsWithin(std::chrono::seconds{5}, "a request after the server went away",
                   [&] { requests.join(); });
        EXPECT_EQ(afterwards, kNoHotkeyId) << "no key is held on a server that is gone";
        endsWithin(std::chrono::seconds{5}, "the end of the input thread", [&] { thread.reset(); });
    }
}

}  // namespace
}  // namespace km::gtk
