#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/InputThread.h"
#include "platform/TakenKeys.h"
#include "platform/fake/FakeScheduler.h"

namespace km::fake {

struct KeyEvent {
    platform::MonotonicTime time{};
    HotkeyValue key = 0;
    bool down = false;
    std::string target;  // the window that had the focus
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct Registration {
    platform::HandlerId handler = platform::kNoHandler;
    platform::ModifierSet modifiers = 0;
    HotkeyValue key = 0;
    HotkeyId id = kNoHotkeyId;
};

struct Unregistration {
    platform::HandlerId handler = platform::kNoHandler;
    HotkeyId id = kNoHotkeyId;
};

// The keyboard of a pretend desktop and its input thread, with the rules a real system has. A
// key registered once cannot be registered again; a key-down of a registered key is taken,
// unless its handler lets it pass, and becomes a press of its handler, and its key-up is taken
// with it; every other key, and all synthesised input, goes to the window that has the focus. The
// input thread's work runs on the caller's thread at once, on the virtual clock of the scheduler it
// is given, so a test sees the same order every time; that clock is shared with the user-interface
// tasks.
class FakeInput final : public platform::InputThread, public platform::KeySynthesizer {
  public:
    explicit FakeInput(FakeScheduler& scheduler) : scheduler_(scheduler) {}
    ~FakeInput() override;
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    platform::InputServices services() override { return {*this, scheduler_}; }
    platform::HandlerId attach(std::unique_ptr<platform::PressHandler> handler) override;
    HotkeyId registerHotkey(platform::HandlerId handler, platform::ModifierSet modifiers,
                            HotkeyValue key) override;
    void unregisterHotkey(platform::HandlerId handler, HotkeyId id) override;
    void post(std::function<void()> task) override;
    void detach(platform::HandlerId handler) override;
    bool sendKeys(std::span<const HotkeyValue> keys) override;

    // Test controls. A physical key goes down, or up; pressPhysicalKey does both.
    void setFocus(std::string target) { focus_ = std::move(target); }
    void pressPhysicalKey(HotkeyValue key);
    void physicalKeyDown(HotkeyValue key);
    void physicalKeyUp(HotkeyValue key);
    void takeByOtherProgram(HotkeyValue key) { takenElsewhere_.insert(key); }
    void failPressesOf(HotkeyValue key) { failingPresses_.insert(key); }
    // Posted tasks wait, as they wait in a real thread's queue behind a press that came first,
    // until runPostedTasks(); by default they run at once.
    void holdPostedTasks() { holdingPosts_ = true; }
    void runPostedTasks();

    // What happened.
    const std::vector<Registration>& registrations() const { return registrations_; }
    const std::vector<Unregistration>& unregistrations() const { return unregistrations_; }
    const std::vector<std::vector<HotkeyValue>>& requests() const { return requests_; }
    const std::vector<KeyEvent>& synthesised() const { return synthesised_; }
    std::vector<KeyEvent> receivedBy(const std::string& target) const;
    const std::vector<HotkeyId>& notifications() const { return notifications_; }
    bool isRegistered(HotkeyValue key) const;
    std::size_t activeRegistrationCount() const { return active_.size(); }
    std::size_t attachedCount() const { return handlers_.size(); }
    // Keys that some window saw go down and not yet up, synthesised or physical.
    const std::set<HotkeyValue>& keysHeld() const { return held_; }
    void clearRecords();

  private:
    const Registration* registrationFor(HotkeyValue key) const;
    bool modifierHeldBesides(HotkeyValue key) const;
    void deliver(HotkeyValue key, bool down, bool synthesised);

    FakeScheduler& scheduler_;
    std::string focus_ = "desktop";
    HotkeyId nextId_ = 1;
    platform::HandlerId nextHandler_ = 1;
    std::map<platform::HandlerId, std::unique_ptr<platform::PressHandler>> handlers_;
    std::vector<Registration> active_;
    std::set<HotkeyValue> takenElsewhere_;
    std::set<HotkeyValue> failingPresses_;
    std::set<HotkeyValue> held_;
    std::set<HotkeyValue> physicallyDown_;
    platform::TakenKeys takenDowns_;
    std::vector<Registration> registrations_;
    std::vector<Unregistration> unregistrations_;
    std::vector<std::vector<HotkeyValue>> requests_;
    std::vector<KeyEvent> synthesised_;
    std::vector<KeyEvent> received_;
    std::vector<HotkeyId> notifications_;
    bool holdingPosts_ = false;
    std::vector<std::function<void()>> heldPosts_;
};

}  // namespace km::fake
