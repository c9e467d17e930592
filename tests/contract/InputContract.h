#pragma once

// The promises of platform::InputThread, the same for every backend. A backend's test file
// includes this header, defines a rig and instantiates the suite:
//
//   struct MyRig {
//       // Why another copy of the program holds no key while this one holds any (a backend
//       // that cannot tell another copy's keys from the user's keeps the copies from feeding
//       // each other so), so that the case of another copy's keys checks that instead; nullptr
//       // when copies hold keys side by side.
//       static constexpr const char* kAnotherCopyHoldsNoKeys = nullptr;
//
//       // The thread under test, and a second one of the same backend: another copy of the
//       // program on the same desktop.
//       platform::InputThread& input();
//       platform::InputThread& anotherCopy();
//       // A key going down or up as the system delivers the user's keyboard (a key-down of a
//       // key that is down already is its auto-repeat), and as another program synthesises it.
//       void userKey(HotkeyValue key, bool down);
//       void otherProgramKey(HotkeyValue key, bool down);
//       // Another program registers the key with the system, no modifiers: false when someone
//       // holds it. It holds it until it lets go, or until the rig goes.
//       bool otherProgramTakes(HotkeyValue key);
//       void otherProgramLetsGo(HotkeyValue key);
//       // Every key event the focused window received since the rig was made, in order; a
//       // Shift or Control named by its side.
//       std::vector<contract::SeenKey> received();
//       // Returns once everything sent so far (by the user, other programs, either input thread
//       // and the tasks posted to it) has been handled by the threads and the system.
//       void settle();
//       // Lets this much time pass on the input threads' clock.
//       void letTimePass(std::chrono::milliseconds duration);
//       // From now on the system inserts none of the keys that the input threads send (the
//       // user's keys still come). Returns why it cannot, empty when it does.
//       std::string failSends();
//       // A window of this program (the test's), or another program's, gets the focus and
//       // becomes the foreground window; the first also makes the rig's windows the focused
//       // window of received() no more. Returns why it cannot, empty when it does.
//       std::string bringOurWindowToFront();
//       std::string bringAnotherProgramToFront();
//       // The keys that went down in each of those two windows since the rig was made, in order.
//       std::vector<HotkeyValue> keyDownsInOurWindow();
//       std::vector<HotkeyValue> keyDownsInAnotherProgram();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyBackend, InputContract, MyRig);
//
// The keys the suite types: J, C, X, K and the sided Shift and Control keys; it registers these
// and the generic Shift and Control.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/InputThread.h"
#include "platform/core/KeyCodes.h"

namespace km::contract {

inline constexpr HotkeyValue kJ = 'J';
inline constexpr HotkeyValue kC = 'C';
inline constexpr HotkeyValue kX = 'X';
inline constexpr HotkeyValue kK = 'K';

// One key event as the focused window saw it.
struct SeenKey {
    HotkeyValue key = 0;
    bool down = false;
    friend bool operator==(const SeenKey&, const SeenKey&) = default;
    friend void PrintTo(const SeenKey& seen, std::ostream* out) {
        *out << "0x" << std::hex << seen.key << std::dec << (seen.down ? " down" : " up");
    }
};

inline std::vector<SeenKey> tapOf(HotkeyValue key) {
    return {{key, true}, {key, false}};
}

inline std::vector<SeenKey> operator+(std::vector<SeenKey> first,
                                      const std::vector<SeenKey>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// What a handler of the suite did, read by the test's thread once the rig has settled.
struct HandlerRecord {
    std::vector<HotkeyId> presses() const {
        std::lock_guard lock(mutex);
        return pressLog;
    }
    std::vector<HotkeyId> installed() const {
        std::lock_guard lock(mutex);
        return installedLog;
    }
    std::vector<bool> sends() const {
        std::lock_guard lock(mutex);
        return sendLog;
    }

    mutable std::mutex mutex;
    std::vector<HotkeyId> pressLog;
    std::vector<HotkeyId> installedLog;  // the identifiers its installer was given
    std::vector<bool> sendLog;           // whether each of its sends went out
    // Set by the test's thread as the user-interface thread sets the pause flag.
    std::atomic<bool> passing{false};
    // Likewise: the handler counts only while a window of this program is in front.
    std::atomic<bool> onlyInOurWindows{false};
    std::atomic<bool> alive{false};
};

// A step a handler schedules at a press: these keys, this long after it.
struct Step {
    std::chrono::milliseconds after{};
    std::vector<HotkeyValue> keys;
};

// A key the suite installs, and what its handler does at each press of it.
struct Binding {
    HotkeyValue key = 0;
    std::vector<HotkeyValue> answer = {};  // sent at once
    std::vector<Step> steps = {};
};

// A handler as remap mode's: its payload (what each identifier answers) comes with install.
class ContractHandler final : public platform::PressHandler {
  public:
    ContractHandler(std::shared_ptr<HandlerRecord> record, platform::InputServices services)
        : record_(std::move(record)), services_(services) {
        record_->alive = true;
    }
    ~ContractHandler() override {
        for (platform::TimerId step : scheduled_) services_.scheduler.cancel(step);
        record_->alive = false;
    }

    void onPress(HotkeyId id) override {
        {
            std::lock_guard lock(record_->mutex);
            record_->pressLog.push_back(id);
        }
        const auto found = payload_.find(id);
        if (found == payload_.end()) return;
        const Binding& binding = found->second;
        if (!binding.answer.empty()) send(binding.answer);
        for (const Step& step : binding.steps) {
            scheduled_.push_back(services_.scheduler.callAt(
                services_.scheduler.now() + step.after, [this, keys = step.keys] { send(keys); }));
        }
    }
    bool passes(HotkeyId) const override { return record_->passing.load(); }
    bool onlyWhileOurWindowIsInFront() const override { return record_->onlyInOurWindows.load(); }
    void onForegroundLost() override {
        for (platform::TimerId step : scheduled_) services_.scheduler.cancel(step);
        scheduled_.clear();
    }

    void take(std::span<const HotkeyId> ids, const std::vector<Binding>& bindings) {
        std::lock_guard lock(record_->mutex);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            record_->installedLog.push_back(ids[i]);
            if (ids[i] != kNoHotkeyId) payload_[ids[i]] = bindings[i];
        }
    }
    void send(const std::vector<HotkeyValue>& keys) {
        const bool sent = services_.keys.sendKeys(keys);
        std::lock_guard lock(record_->mutex);
        record_->sendLog.push_back(sent);
    }

  private:
    std::shared_ptr<HandlerRecord> record_;
    platform::InputServices services_;
    std::map<HotkeyId, Binding> payload_;
    std::vector<platform::TimerId> scheduled_;
};

template <typename Rig>
class InputContract : public testing::Test {
  protected:
    // A handler of the suite's on `thread`, reporting to `into`.
    static platform::HandlerId attachTo(platform::InputThread& thread,
                                        const std::shared_ptr<HandlerRecord>& into) {
        return thread.attach(std::make_unique<ContractHandler>(into, thread.services()));
    }
    static std::vector<HotkeyId> installOn(platform::InputThread& thread, platform::HandlerId to,
                                           const std::vector<Binding>& bindings) {
        std::vector<HotkeyValue> keys;
        for (const Binding& binding : bindings) keys.push_back(binding.key);
        return thread.install(
            to, keys, [bindings](platform::PressHandler& handler, std::span<const HotkeyId> ids) {
                static_cast<ContractHandler&>(handler).take(ids, bindings);
            });
    }
    static void sendOn(platform::InputThread& thread, platform::HandlerId from,
                       std::vector<HotkeyValue> keys) {
        thread.post(from, [keys = std::move(keys)](platform::PressHandler& handler) {
            static_cast<ContractHandler&>(handler).send(keys);
        });
    }

    std::vector<HotkeyId> install(const std::vector<Binding>& bindings) {
        return installOn(rig.input(), handler, bindings);
    }
    HotkeyId installKey(Binding binding) { return install(std::vector<Binding>{binding})[0]; }
    void uninstall(std::vector<HotkeyId> ids) { rig.input().uninstall(handler, ids); }
    // Keys sent by our handler on the input thread, as a step of a sequence goes out.
    void send(std::vector<HotkeyValue> keys) { sendOn(rig.input(), handler, std::move(keys)); }

    void tap(HotkeyValue key) {
        rig.userKey(key, true);
        rig.userKey(key, false);
    }
    // What the focused window and the handler have got once everything has settled.
    std::vector<SeenKey> received() {
        rig.settle();
        return rig.received();
    }
    std::vector<HotkeyId> presses() {
        rig.settle();
        return record->presses();
    }

    Rig rig;
    std::shared_ptr<HandlerRecord> record = std::make_shared<HandlerRecord>();
    platform::HandlerId handler = attachTo(rig.input(), record);
};

TYPED_TEST_SUITE_P(InputContract);

using ::km::keys::kControl;
using ::km::keys::kLeftControl;
using ::km::keys::kLeftShift;
using ::km::keys::kRightControl;
using ::km::keys::kRightShift;
using ::km::keys::kShift;
using std::chrono::milliseconds;

// --- Presses ---

TYPED_TEST_P(InputContract, KeyDownOfAnInstalledKeyIsTakenAndAnsweredFromEitherSource) {
    const HotkeyId j = this->installKey({kJ, {kC}});
    ASSERT_NE(j, kNoHotkeyId);

    this->tap(kJ);
    this->rig.otherProgramKey(kJ, true);
    this->rig.otherProgramKey(kJ, false);

    EXPECT_EQ(this->presses(), (std::vector<HotkeyId>{j, j}));
    EXPECT_EQ(this->received(), tapOf(kC) + tapOf(kC)) << "no J reaches the window";
}

TYPED_TEST_P(InputContract, AutoRepeatedKeyDownIsAPressAgainAndOneKeyUpEndsIt) {
    const HotkeyId j = this->installKey({kJ, {kC}});
    ASSERT_NE(j, kNoHotkeyId);

    this->rig.userKey(kJ, true);
    this->rig.userKey(kJ, true);
    this->rig.userKey(kJ, true);
    this->rig.userKey(kJ, false);

    EXPECT_EQ(this->presses(), (std::vector<HotkeyId>{j, j, j}));
    EXPECT_EQ(this->received(), tapOf(kC) + tapOf(kC) + tapOf(kC));
}

TYPED_TEST_P(InputContract, KeyDownThatPassesReachesTheFocusedWindowAndIsNoPress) {
    const HotkeyId j = this->installKey({kJ, {kC}});
    ASSERT_NE(j, kNoHotkeyId);

    this->record->passing = true;
    this->tap(kJ);
    this->tap(kJ);
    EXPECT_EQ(this->received(), tapOf(kJ) + tapOf(kJ));
    EXPECT_TRUE(this->presses().empty());

    this->record->passing = false;
    this->tap(kJ);
    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{j});
    EXPECT_EQ(this->received(), tapOf(kJ) + tapOf(kJ) + tapOf(kC));
}

TYPED_TEST_P(InputContract, KeyUpGoesWhereItsKeyDownWentWhateverHappensWhileItIsHeld) {
    struct Case {
        const char* name;
        bool installedAtDown;
        bool passingAtDown;
        std::function<void()> meanwhile;
        std::vector<SeenKey> received;  // from J's key-down to its key-up
        // A repeat of a key that went down before it was taken may or may not be a press: an X
        // server activates no grab for the repeat of a key that was down before the grab.
        std::optional<std::size_t> presses;
        std::function<void()> after = nullptr;
    };
    std::vector<HotkeyId> ids;
    const auto repeat = [&] { this->rig.userKey(kJ, true); };
    const std::vector<Case> cases = {
        {"the pause flag rose", true, false, [&] { this->record->passing = true; }, {}, 1},
        {"the pause flag fell", true, true, [&] { this->record->passing = false; }, tapOf(kJ), 0},
        {"the pause flag fell and the key repeated", true, true,
         [&] {
             this->record->passing = false;
             repeat();
         },
         tapOf(kJ), std::nullopt},
        {"the key was uninstalled", true, false, [&] { this->uninstall(ids); }, {}, 1},
        {"the key was installed", false, false, [&] { ids = this->install({{kJ}}); }, tapOf(kJ), 0},
        {"the key was installed and repeated", false, false,
         [&] {
             ids = this->install({{kJ}});
             repeat();
         },
         tapOf(kJ), std::nullopt},
        {"a repeat passed with Shift held",
         true,
         false,
         [&] {
             this->rig.userKey(kLeftShift, true);
             repeat();
         },
         {{kLeftShift, true}, {kJ, true}, {kJ, false}},
         1,
         [&] { this->rig.userKey(kLeftShift, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = this->received().size();
        const std::size_t pressesBefore = this->presses().size();
        ids = c.installedAtDown ? this->install({{kJ}}) : std::vector<HotkeyId>{};
        ASSERT_TRUE(ids.empty() || ids[0] != kNoHotkeyId);
        this->record->passing = c.passingAtDown;

        this->rig.userKey(kJ, true);
        this->rig.settle();
        c.meanwhile();
        this->rig.settle();
        this->rig.userKey(kJ, false);

        const std::vector<SeenKey> all = this->received();
        EXPECT_EQ(
            std::vector<SeenKey>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.received);
        if (c.presses) {
            EXPECT_EQ(this->presses().size(), pressesBefore + *c.presses);
        }
        if (c.after) c.after();
        this->record->passing = false;
        this->uninstall(ids);
    }
}

TYPED_TEST_P(InputContract, KeyUpOfAKeyTakenBeforeDetachIsTakenToo) {
    ASSERT_NE(this->installKey({kJ}), kNoHotkeyId);

    this->rig.userKey(kJ, true);
    this->rig.settle();
    this->rig.input().detach(this->handler);
    this->rig.userKey(kJ, false);

    EXPECT_TRUE(this->received().empty());
    EXPECT_FALSE(this->record->alive);
}

// --- Our own keys and another copy's ---

TYPED_TEST_P(InputContract, OurOwnKeysAreNoPressAndReachTheFocusedWindowWhileTheirKeyIsHeld) {
    const HotkeyId c = this->installKey({kC});
    ASSERT_NE(c, kNoHotkeyId);

    this->send({kC});
    this->send({kX, kC});

    const std::vector<SeenKey> chord = {{kX, true}, {kC, true}, {kC, false}, {kX, false}};
    EXPECT_EQ(this->received(), tapOf(kC) + chord);
    EXPECT_TRUE(this->presses().empty());
    EXPECT_EQ(this->record->sends(), (std::vector<bool>{true, true}));
}

TYPED_TEST_P(InputContract, ChordPressesInOrderReleasesInReverseAndPressesEachKeyOnce) {
    this->send({kX, kK, kC});
    this->send({kX, 0, kC});
    this->send({256, kK, -7});
    this->send({0});
    this->send({kC, kX, kC});

    const std::vector<SeenKey> chord = {{kX, true},  {kK, true},  {kC, true},
                                        {kC, false}, {kK, false}, {kX, false}};
    const std::vector<SeenKey> pair = {{kX, true}, {kC, true}, {kC, false}, {kX, false}};
    const std::vector<SeenKey> twice = {{kC, true}, {kX, true}, {kX, false}, {kC, false}};
    EXPECT_EQ(this->received(), chord + pair + tapOf(kK) + twice)
        << "a key named twice in a chord goes down once";
    EXPECT_EQ(this->record->sends(), (std::vector<bool>{true, true, true, true, true}))
        << "a value that names no key is no failure";
}

// "Attack" bound to C sends C: the user's C is answered with exactly one C, also while it is
// still down when the answer goes out.
TYPED_TEST_P(InputContract, TriggerThatSendsItselfGivesExactlyOneKeyWhileItIsDown) {
    const HotkeyId c = this->installKey({kC, {kC}});
    ASSERT_NE(c, kNoHotkeyId);

    this->rig.userKey(kC, true);
    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{c});
    EXPECT_EQ(this->received(), tapOf(kC));
    this->rig.userKey(kC, false);

    EXPECT_EQ(this->received(), tapOf(kC));
    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{c});
}

// Bindings that feed each other (ours answers C with J, the other copy's J answers C): one press
// is never more than its own action.
TYPED_TEST_P(InputContract, AnotherCopysKeysAreNoPressAndReachTheFocusedWindow) {
    const HotkeyId c = this->installKey({kC, {kJ}});
    ASSERT_NE(c, kNoHotkeyId);
    auto other = std::make_shared<HandlerRecord>();
    platform::InputThread& copy = this->rig.anotherCopy();
    const platform::HandlerId otherHandler = this->attachTo(copy, other);
    HotkeyId j = this->installOn(copy, otherHandler, {{kJ, {kC}}})[0];

    if (TypeParam::kAnotherCopyHoldsNoKeys != nullptr) {
        SCOPED_TRACE(TypeParam::kAnotherCopyHoldsNoKeys);
        EXPECT_EQ(j, kNoHotkeyId) << "the other copy holds nothing while this one holds C";
        this->tap(kJ);  // nobody's key
        this->tap(kC);  // ours, answered with J, which is nobody's key
        EXPECT_EQ(this->received(), tapOf(kJ) + tapOf(kJ));
        EXPECT_EQ(this->presses(), std::vector<HotkeyId>{c});
        EXPECT_TRUE(other->presses().empty());

        this->uninstall({c});
        j = this->installOn(copy, otherHandler, {{kJ, {kC}}})[0];
        ASSERT_NE(j, kNoHotkeyId) << "once this copy holds nothing, the other may hold keys";
        EXPECT_EQ(this->installKey({kC, {kJ}}), kNoHotkeyId) << "and then this one holds none";
        this->tap(kJ);
        EXPECT_EQ(this->received(), tapOf(kJ) + tapOf(kJ) + tapOf(kC));
        EXPECT_EQ(other->presses(), std::vector<HotkeyId>{j});
        copy.detach(otherHandler);
        return;
    }
    ASSERT_NE(j, kNoHotkeyId);
    this->sendOn(copy, otherHandler, {kC});
    this->tap(kJ);  // the other copy's trigger, answered with C

    EXPECT_EQ(this->received(), tapOf(kC) + tapOf(kC));
    EXPECT_TRUE(this->presses().empty());
    EXPECT_EQ(other->presses(), std::vector<HotkeyId>{j});
    copy.detach(otherHandler);
}

// Copy A answers J with C, copy B answers C with J: each answer is the other's trigger, and
// were either copy's keys a press of the other, one J would start keys without end.
TYPED_TEST_P(InputContract, CopiesWhoseAnswersAreEachOthersTriggersAnswerOnePressOnce) {
    const HotkeyId j = this->installKey({kJ, {kC}});
    ASSERT_NE(j, kNoHotkeyId);
    auto other = std::make_shared<HandlerRecord>();
    platform::InputThread& copy = this->rig.anotherCopy();
    const platform::HandlerId otherHandler = this->attachTo(copy, other);
    const HotkeyId c = this->installOn(copy, otherHandler, {{kC, {kJ}}})[0];
    // Where copies hold keys one at a time, the other copy holds no C while this one holds J.
    if (TypeParam::kAnotherCopyHoldsNoKeys != nullptr) {
        EXPECT_EQ(c, kNoHotkeyId) << TypeParam::kAnotherCopyHoldsNoKeys;
    } else {
        ASSERT_NE(c, kNoHotkeyId);
    }

    this->tap(kJ);
    this->rig.letTimePass(std::chrono::milliseconds(100));  // time for a storm to show

    EXPECT_EQ(this->received(), tapOf(kC));
    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{j});
    EXPECT_TRUE(other->presses().empty());
    copy.detach(otherHandler);
}

// --- Modifiers ---

TYPED_TEST_P(InputContract, GenericModifierMatchesEitherSideAndASidedOneOnlyItself) {
    struct Case {
        HotkeyValue installed;
        HotkeyValue pressed;
        bool isPress;
    };
    const Case cases[] = {
        {kShift, kLeftShift, true},           {kShift, kRightShift, true},
        {kLeftShift, kLeftShift, true},       {kLeftShift, kRightShift, false},
        {kControl, kRightControl, true},      {kRightControl, kLeftControl, false},
        {kRightControl, kRightControl, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "installed 0x" << std::hex << c.installed << ", pressed 0x" << c.pressed);
        const std::size_t before = this->received().size();
        const std::size_t pressesBefore = this->presses().size();
        const HotkeyId id = this->installKey({c.installed});
        ASSERT_NE(id, kNoHotkeyId);

        this->tap(c.pressed);

        const std::vector<SeenKey> all = this->received();
        const std::vector<SeenKey> got(all.begin() + static_cast<std::ptrdiff_t>(before),
                                       all.end());
        EXPECT_EQ(got, c.isPress ? std::vector<SeenKey>{} : tapOf(c.pressed));
        EXPECT_EQ(this->presses().size(), pressesBefore + (c.isPress ? 1u : 0u));
        this->uninstall({id});
    }
}

TYPED_TEST_P(InputContract, BareKeyIsNoPressWhileAnotherModifierIsHeld) {
    const HotkeyId j = this->installKey({kJ, {kC}});
    ASSERT_NE(j, kNoHotkeyId);
    std::vector<SeenKey> expected;
    for (HotkeyValue modifier : {kLeftShift, kRightShift, kLeftControl, kRightControl}) {
        this->rig.userKey(modifier, true);
        this->tap(kJ);
        this->rig.userKey(modifier, false);
        expected = expected + std::vector<SeenKey>{{modifier, true}} + tapOf(kJ) +
                   std::vector<SeenKey>{{modifier, false}};
    }
    EXPECT_EQ(this->received(), expected);
    EXPECT_TRUE(this->presses().empty());

    this->tap(kJ);
    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{j}) << "with the modifier up it is again";
}

// --- Registrations ---

TYPED_TEST_P(InputContract, InstallGivesIdentifiersInKeyOrderWithNoneForWhatItCannotHold) {
    ASSERT_TRUE(this->rig.otherProgramTakes(kK));
    const std::vector<HotkeyId> ids = this->install({{kJ}, {0}, {256}, {kK}, {kJ}, {-7}, {kC}});

    ASSERT_EQ(ids.size(), 7u);
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[6], 0);
    EXPECT_NE(ids[0], ids[6]);
    for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(ids[i], kNoHotkeyId) << "key " << i;
    this->rig.settle();
    EXPECT_EQ(this->record->installed(), ids) << "the installer got the same identifiers";

    auto other = std::make_shared<HandlerRecord>();
    const platform::HandlerId second = this->attachTo(this->rig.input(), other);
    EXPECT_EQ(this->installOn(this->rig.input(), second, {{kC}})[0], kNoHotkeyId)
        << "another handler cannot take a key this thread holds";
    this->uninstall({ids[6]});
    const HotkeyId again = this->installOn(this->rig.input(), second, {{kC}})[0];
    EXPECT_GT(again, 0);
    EXPECT_NE(again, ids[6]) << "identifiers are never used twice";
    EXPECT_NE(again, ids[0]);
}

TYPED_TEST_P(InputContract, KeyAnotherProgramHoldsFailsAndIsFreeOnceItLetsGo) {
    ASSERT_TRUE(this->rig.otherProgramTakes(kK));

    const std::vector<HotkeyId> ids = this->install({{kK}, {kJ}});
    EXPECT_EQ(ids[0], kNoHotkeyId);
    ASSERT_NE(ids[1], kNoHotkeyId) << "a refusal spoils no other key";
    this->tap(kJ);
    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{ids[1]});

    this->rig.otherProgramLetsGo(kK);
    const HotkeyId k = this->installKey({kK});
    ASSERT_NE(k, kNoHotkeyId);
    this->tap(kK);
    EXPECT_EQ(this->presses(), (std::vector<HotkeyId>{ids[1], k}));
    EXPECT_TRUE(this->received().empty());
}

TYPED_TEST_P(InputContract, InstalledKeyIsHeldAgainstOthersUntilUninstalledOrDetached) {
    const HotkeyId j = this->installKey({kJ});
    const HotkeyId c = this->installKey({kC});
    ASSERT_NE(j, kNoHotkeyId);
    ASSERT_NE(c, kNoHotkeyId);
    EXPECT_FALSE(this->rig.otherProgramTakes(kJ));
    auto other = std::make_shared<HandlerRecord>();
    platform::InputThread& copy = this->rig.anotherCopy();
    const platform::HandlerId otherHandler = this->attachTo(copy, other);
    EXPECT_EQ(this->installOn(copy, otherHandler, {{kJ}})[0], kNoHotkeyId)
        << "nor can another copy of the program take it";
    copy.detach(otherHandler);

    this->uninstall({j});
    this->tap(kJ);
    EXPECT_EQ(this->received(), tapOf(kJ)) << "an uninstalled key reaches the window";
    EXPECT_TRUE(this->presses().empty());
    EXPECT_TRUE(this->rig.otherProgramTakes(kJ));

    EXPECT_FALSE(this->rig.otherProgramTakes(kC));
    this->rig.input().detach(this->handler);
    EXPECT_FALSE(this->record->alive);
    EXPECT_TRUE(this->rig.otherProgramTakes(kC)) << "detach gives every key back";
    this->rig.otherProgramLetsGo(kC);
    this->tap(kC);
    EXPECT_EQ(this->received(), tapOf(kJ) + tapOf(kC));
}

TYPED_TEST_P(InputContract, UninstallIgnoresIdentifiersTheHandlerDoesNotHold) {
    const HotkeyId j = this->installKey({kJ});
    ASSERT_NE(j, kNoHotkeyId);
    auto other = std::make_shared<HandlerRecord>();
    const platform::HandlerId second = this->attachTo(this->rig.input(), other);

    this->uninstall({kNoHotkeyId, j + 1000});
    this->rig.input().uninstall(second, std::vector<HotkeyId>{j});
    this->tap(kJ);

    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{j});
    EXPECT_TRUE(this->received().empty());
    EXPECT_TRUE(other->presses().empty());
}

// --- Lending a key around our own send ---

TYPED_TEST_P(InputContract, KeyLentForOurOwnSendIsTakenBackAfterIt) {
    const std::vector<HotkeyId> ids = this->install({{kJ, {kC}}, {kC}});
    ASSERT_NE(ids[0], kNoHotkeyId);
    ASSERT_NE(ids[1], kNoHotkeyId);

    this->tap(kJ);
    EXPECT_EQ(this->received(), tapOf(kC));
    EXPECT_FALSE(this->rig.otherProgramTakes(kC)) << "C is held again after it went out";
    this->tap(kC);

    EXPECT_EQ(this->presses(), (std::vector<HotkeyId>{ids[0], ids[1]}));
    EXPECT_EQ(this->received(), tapOf(kC)) << "the user's C is a press again";
}

TYPED_TEST_P(InputContract, KeyLentForASendThatInsertsNothingIsTakenBackAtOnce) {
    const std::vector<HotkeyId> ids = this->install({{kJ, {kC}}, {kC}});
    ASSERT_NE(ids[0], kNoHotkeyId);
    ASSERT_NE(ids[1], kNoHotkeyId);
    const std::string whyNot = this->rig.failSends();
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;

    this->tap(kJ);
    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{ids[0]});
    EXPECT_EQ(this->record->sends(), std::vector<bool>{false}) << "the send reports its failure";
    EXPECT_FALSE(this->rig.otherProgramTakes(kC)) << "C is held again at once";
    this->tap(kC);

    EXPECT_EQ(this->presses(), (std::vector<HotkeyId>{ids[0], ids[1]}));
    EXPECT_TRUE(this->received().empty());
}

// --- Ends and beginnings ---

TYPED_TEST_P(InputContract, DetachCancelsEveryStepTheHandlerScheduled) {
    // The steps are far enough ahead that the detach comes first however slow the machine.
    const std::vector<Step> steps = {{milliseconds{1000}, {kX}}, {milliseconds{1200}, {kK}}};
    const HotkeyId j = this->installKey({kJ, {}, steps});
    ASSERT_NE(j, kNoHotkeyId);

    this->tap(kJ);
    this->rig.settle();
    this->rig.letTimePass(milliseconds{1500});
    ASSERT_EQ(this->received(), tapOf(kX) + tapOf(kK)) << "the steps go out while attached";

    this->tap(kJ);
    this->rig.settle();
    this->rig.input().detach(this->handler);
    this->rig.letTimePass(milliseconds{1500});

    EXPECT_EQ(this->received(), tapOf(kX) + tapOf(kK)) << "and none after detach";
    EXPECT_EQ(this->presses(), (std::vector<HotkeyId>{j, j}));
}

// Each round installs J with an answer of its own and presses it at once: the press finds the
// payload that came with the key.
TYPED_TEST_P(InputContract, PressRightAfterInstallIsAnsweredFromItsPayload) {
    std::vector<HotkeyId> installed;
    std::vector<SeenKey> expected;
    for (HotkeyValue answer : {kC, kX, kK}) {
        const HotkeyId j = this->installKey({kJ, {answer}});
        ASSERT_NE(j, kNoHotkeyId);
        this->tap(kJ);
        this->uninstall({j});
        installed.push_back(j);
        expected = expected + tapOf(answer);
    }
    EXPECT_EQ(this->presses(), installed);
    EXPECT_EQ(this->received(), expected);
}

// --- Only while a window of ours is in front ---

TYPED_TEST_P(InputContract, KeyDownWhileAnotherProgramIsInFrontReachesItAndTheNextInOursIsAPress) {
    this->record->onlyInOurWindows = true;
    const HotkeyId j = this->installKey({kJ, {kC}});
    ASSERT_NE(j, kNoHotkeyId);
    const std::string whyNot = this->rig.bringAnotherProgramToFront();
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;

    this->tap(kJ);
    this->tap(kJ);
    ASSERT_EQ(this->rig.bringOurWindowToFront(), "");
    this->tap(kJ);

    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{j}) << "only the key-down in our window";
    EXPECT_EQ(this->rig.keyDownsInAnotherProgram(), (std::vector<HotkeyValue>{kJ, kJ}));
    EXPECT_EQ(this->rig.keyDownsInOurWindow(), std::vector<HotkeyValue>{kC});
}

TYPED_TEST_P(InputContract, AnotherProgramComingToTheFrontCancelsTheStepsStillToCome) {
    this->record->onlyInOurWindows = true;
    // The steps are far enough ahead that the change of windows comes first however slow the
    // machine.
    const std::vector<Step> steps = {{milliseconds{1000}, {kX}}, {milliseconds{1200}, {kK}}};
    const HotkeyId j = this->installKey({kJ, {kC}, steps});
    ASSERT_NE(j, kNoHotkeyId);
    ASSERT_EQ(this->rig.bringOurWindowToFront(), "");

    this->tap(kJ);
    this->rig.settle();
    const std::string whyNot = this->rig.bringAnotherProgramToFront();
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    this->rig.settle();
    this->rig.letTimePass(milliseconds{1500});
    this->rig.settle();
    EXPECT_TRUE(this->rig.keyDownsInAnotherProgram().empty()) << "no step reaches it";

    ASSERT_EQ(this->rig.bringOurWindowToFront(), "");
    this->tap(kJ);
    this->rig.settle();
    this->rig.letTimePass(milliseconds{1500});
    this->rig.settle();
    EXPECT_EQ(this->rig.keyDownsInOurWindow(), (std::vector<HotkeyValue>{kC, kC, kX, kK}))
        << "a sequence whose window stays in front plays to its end";
    EXPECT_EQ(this->presses(), (std::vector<HotkeyId>{j, j}));
}

TYPED_TEST_P(InputContract, HandlerThatCountsEverywhereIsAnsweredWhileAnotherProgramIsInFront) {
    const HotkeyId j = this->installKey({kJ, {kC}});
    ASSERT_NE(j, kNoHotkeyId);
    const std::string whyNot = this->rig.bringAnotherProgramToFront();
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;

    this->tap(kJ);

    EXPECT_EQ(this->presses(), std::vector<HotkeyId>{j});
    EXPECT_EQ(this->rig.keyDownsInAnotherProgram(), std::vector<HotkeyValue>{kC});
}

REGISTER_TYPED_TEST_SUITE_P(InputContract,
                            KeyDownWhileAnotherProgramIsInFrontReachesItAndTheNextInOursIsAPress,
                            AnotherProgramComingToTheFrontCancelsTheStepsStillToCome,
                            HandlerThatCountsEverywhereIsAnsweredWhileAnotherProgramIsInFront,
                            KeyDownOfAnInstalledKeyIsTakenAndAnsweredFromEitherSource,
                            AutoRepeatedKeyDownIsAPressAgainAndOneKeyUpEndsIt,
                            KeyDownThatPassesReachesTheFocusedWindowAndIsNoPress,
                            KeyUpGoesWhereItsKeyDownWentWhateverHappensWhileItIsHeld,
                            KeyUpOfAKeyTakenBeforeDetachIsTakenToo,
                            OurOwnKeysAreNoPressAndReachTheFocusedWindowWhileTheirKeyIsHeld,
                            ChordPressesInOrderReleasesInReverseAndPressesEachKeyOnce,
                            TriggerThatSendsItselfGivesExactlyOneKeyWhileItIsDown,
                            AnotherCopysKeysAreNoPressAndReachTheFocusedWindow,
                            CopiesWhoseAnswersAreEachOthersTriggersAnswerOnePressOnce,
                            GenericModifierMatchesEitherSideAndASidedOneOnlyItself,
                            BareKeyIsNoPressWhileAnotherModifierIsHeld,
                            InstallGivesIdentifiersInKeyOrderWithNoneForWhatItCannotHold,
                            KeyAnotherProgramHoldsFailsAndIsFreeOnceItLetsGo,
                            InstalledKeyIsHeldAgainstOthersUntilUninstalledOrDetached,
                            UninstallIgnoresIdentifiersTheHandlerDoesNotHold,
                            KeyLentForOurOwnSendIsTakenBackAfterIt,
                            KeyLentForASendThatInsertsNothingIsTakenBackAtOnce,
                            DetachCancelsEveryStepTheHandlerScheduled,
                            PressRightAfterInstallIsAnsweredFromItsPayload);

}  // namespace km::contract
