#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Hotkeys.h"
#include "platform/KeySynthesis.h"
#include "platform/Scheduler.h"

namespace km::fake {

struct KeyEvent {
    platform::MonotonicTime time{};
    HotkeyValue key = 0;
    bool down = false;
    std::string target;  // the window that had the focus
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct Registration {
    NativeHandle owner;
    NativeHandle receiver;
    platform::ModifierSet modifiers = 0;
    HotkeyValue key = 0;
    HotkeyId id = kNoHotkeyId;
};

struct Unregistration {
    NativeHandle owner;
    HotkeyId id = kNoHotkeyId;
};

// The keyboard of a pretend desktop: system-wide hotkeys and synthesised input, with the rules a
// real system has. A key registered once cannot be registered again; a physical press of a
// registered key becomes a notification of its receiver and reaches no window; every other key,
// and all synthesised input, goes to the window that has the focus.
class FakeInput final : public platform::HotkeyService, public platform::KeySynthesizer {
  public:
    using NotificationSink = std::function<void(NativeHandle receiver, HotkeyId id)>;

    explicit FakeInput(const platform::Scheduler& clock) : clock_(clock) {}

    HotkeyId registerHotkey(NativeHandle owner, NativeHandle receiver,
                            platform::ModifierSet modifiers, HotkeyValue key) override;
    void unregisterHotkey(NativeHandle owner, HotkeyId id) override;
    bool sendKeys(std::span<const HotkeyValue> keys) override;

    // Test controls.
    void setNotificationSink(NotificationSink sink) { sink_ = std::move(sink); }
    void setFocus(std::string target) { focus_ = std::move(target); }
    void pressPhysicalKey(HotkeyValue key);
    void takeByOtherProgram(HotkeyValue key) { takenElsewhere_.insert(key); }
    void failPressesOf(HotkeyValue key) { failingPresses_.insert(key); }

    // What happened.
    const std::vector<Registration>& registrations() const { return registrations_; }
    const std::vector<Unregistration>& unregistrations() const { return unregistrations_; }
    const std::vector<std::vector<HotkeyValue>>& requests() const { return requests_; }
    const std::vector<KeyEvent>& synthesised() const { return synthesised_; }
    std::vector<KeyEvent> receivedBy(const std::string& target) const;
    const std::vector<HotkeyId>& notifications() const { return notifications_; }
    bool isRegistered(HotkeyValue key) const;
    std::size_t activeRegistrationCount() const { return active_.size(); }
    const std::set<HotkeyValue>& keysHeld() const { return held_; }
    void clearRecords();

  private:
    struct Active {
        NativeHandle owner;
        NativeHandle receiver;
        HotkeyValue key;
        HotkeyId id;
    };
    void deliver(HotkeyValue key, bool down);

    const platform::Scheduler& clock_;
    NotificationSink sink_;
    std::string focus_ = "desktop";
    HotkeyId nextId_ = 1;
    std::vector<Active> active_;
    std::set<HotkeyValue> takenElsewhere_;
    std::set<HotkeyValue> failingPresses_;
    std::set<HotkeyValue> held_;
    std::vector<Registration> registrations_;
    std::vector<Unregistration> unregistrations_;
    std::vector<std::vector<HotkeyValue>> requests_;
    std::vector<KeyEvent> synthesised_;
    std::vector<KeyEvent> received_;
    std::vector<HotkeyId> notifications_;
};

}  // namespace km::fake
