#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/InputThreadCore.h"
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

// The keyboard of a pretend desktop and its input thread: the input thread core over a system
// that behaves as a real one does. A key that another program (or another copy of this one)
// holds cannot be registered; every key that is not taken, and all synthesised input, goes to
// the window that has the focus. The input thread's work runs on the caller's thread at once,
// on the virtual clock of the scheduler it is given, so a test sees the same order every time;
// that clock is shared with the user-interface tasks.
class FakeInput final : public platform::InputThreadCore {
  public:
    explicit FakeInput(FakeScheduler& scheduler);
    ~FakeInput() override;

    // Another copy of the program on the same desktop and clock: its registrations hold keys
    // against ours, its keys reach the same windows and are no press of ours, and the user's
    // keys are offered to both. It must go before this one.
    std::unique_ptr<FakeInput> anotherCopy();

    std::vector<HotkeyId> install(platform::HandlerId handler, std::span<const HotkeyValue> keys,
                                  platform::Installer installer) override;
    void uninstall(platform::HandlerId handler, std::span<const HotkeyId> ids) override;

    // Test controls. A physical key goes down, or up; pressPhysicalKey does both. A key-down of
    // a key that is down already is the keyboard's auto-repeat. Another program's synthesised
    // keys behave as physical ones.
    void setFocus(std::string target);
    // The window is one of this copy's own: while it has the focus, a window of the program is
    // in front. Each copy hears of a change of the focus as a backend hears of a new
    // foreground window, and is asked at a key-down as a hook asks the system.
    void markOurWindow(std::string target);
    void pressPhysicalKey(HotkeyValue key);
    void physicalKeyDown(HotkeyValue key);
    void physicalKeyUp(HotkeyValue key);
    // Another program registers the key: false when a copy of this program holds it with the
    // system. It keeps it until it lets go.
    bool takeByOtherProgram(HotkeyValue key);
    void letGoByOtherProgram(HotkeyValue key);
    // The system inserts no key-down of this key that a copy of the program sends.
    void failPressesOf(HotkeyValue key);

    // What happened.
    const std::vector<fake::Registration>& registrations() const { return registrations_; }
    const std::vector<Unregistration>& unregistrations() const { return unregistrations_; }
    const std::vector<std::vector<HotkeyValue>>& requests() const { return requests_; }
    // What this copy sent, as it reached the windows.
    const std::vector<KeyEvent>& synthesised() const { return synthesised_; }
    std::vector<KeyEvent> receivedBy(const std::string& target) const;
    // Of those, the keys of the keyboard and of other programs: what no copy of this one sent.
    std::vector<KeyEvent> keyboardKeysReceivedBy(const std::string& target) const;
    // Whether a registration of this copy holds the key with the system now.
    bool isRegistered(HotkeyValue key) const;
    std::size_t activeRegistrationCount() const { return systemHeld_.size(); }
    std::size_t attachedCount() const { return attachedHandlerCount(); }
    // Keys that some window saw go down and not yet up, synthesised or physical. A key-up goes
    // to the window that has the focus then, so a window that lost the focus meanwhile keeps
    // the key down, as a real one does.
    std::set<HotkeyValue> keysHeld() const;
    std::set<HotkeyValue> keysHeldBy(const std::string& target) const;
    void clearRecords();

  protected:
    bool holdKey(HotkeyId id, platform::ModifierSet modifiers, HotkeyValue key) override;
    void releaseKey(HotkeyId id) override;
    platform::SentKeys sendToSystem(std::span<const HotkeyValue> keys) override;
    void wake() override { runRequests(); }
    bool onInputThread() const override { return true; }
    platform::Scheduler& scheduler() override { return scheduler_; }
    bool ourWindowInFront() const override;

  private:
    struct Desktop;
    FakeInput(FakeScheduler& scheduler, std::shared_ptr<Desktop> desktop);

    FakeScheduler& scheduler_;
    std::shared_ptr<Desktop> desktop_;
    std::map<HotkeyId, HotkeyValue> systemHeld_;
    std::set<std::string> ourWindows_;
    std::vector<fake::Registration> registrations_;
    std::vector<Unregistration> unregistrations_;
    std::vector<std::vector<HotkeyValue>> requests_;
    std::vector<KeyEvent> synthesised_;
};

}  // namespace km::fake
