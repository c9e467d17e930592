#pragma once

#include <functional>
#include <map>
#include <span>
#include <vector>

#include "platform/Hotkeys.h"

struct _XDisplay;
union _XEvent;

namespace km::gtk {

// System-wide hotkeys as passive key grabs on the root window of one X connection, used only on
// the thread that reads that connection's events.
//
// Each registration grabs its key bare and with every combination of CapsLock and NumLock, which
// X counts as modifiers. A press of a grabbed key activates a grab of the whole keyboard, which
// holds the keyboard's events back until we have decided: a press that its owner lets pass is
// replayed to the focused window as if nothing had grabbed it (its key-up then goes there too);
// any other is taken, and the grab is given up at once, so that the keys we send next, and the
// user's other keys, reach the focused window, and the key-up of the press is taken with it. Our
// own keys never reach our grabs: the key synthesiser lifts the grabs of the keys it sends around
// each request (see liftGrabs).
class XGrabHotkeys final : public platform::HotkeyService {
  public:
    using Sink = std::function<void(NativeHandle receiver, HotkeyId id)>;
    // Whether the receiver lets this press of its key go to the focused window instead.
    using Passes = std::function<bool(NativeHandle receiver, HotkeyId id)>;

    explicit XGrabHotkeys(_XDisplay* display);
    ~XGrabHotkeys() override;
    XGrabHotkeys(const XGrabHotkeys&) = delete;
    XGrabHotkeys& operator=(const XGrabHotkeys&) = delete;

    HotkeyId registerHotkey(NativeHandle owner, NativeHandle receiver,
                            platform::ModifierSet modifiers, HotkeyValue key) override;
    void unregisterHotkey(NativeHandle owner, HotkeyId id) override;

    // Receives each press of a registered key.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setPasses(Passes passes) { passes_ = std::move(passes); }
    // Events of the connection; presses of our keys go to the sink, the rest are ignored.
    void handleEvent(const _XEvent& event);

    // Lifts, and then puts back, the grabs on the given key codes; the requests queue on the
    // connection in order, so a key sent in between is never grabbed.
    void liftGrabs(std::span<const unsigned> keycodes);
    void restoreGrabs(std::span<const unsigned> keycodes);

    void unregisterAllOf(NativeHandle owner);
    void unregisterAll();

  private:
    struct Registration {
        NativeHandle owner;
        NativeHandle receiver;
        unsigned modifierMask = 0;  // X modifier bits
        HotkeyValue key = 0;
        std::vector<unsigned> keycodes;  // where `key` lies in the keyboard map
    };

    bool heldByUs(unsigned keycode, unsigned modifierMask) const;
    void grab(const Registration& registration, unsigned keycode) const;
    void ungrab(const Registration& registration, unsigned keycode) const;
    std::vector<unsigned> lockVariants(unsigned modifierMask) const;
    void refreshNumLockMask();
    void followNewKeyboardMap();
    void takeKeyUpAndGrabOff(unsigned keycode, unsigned long time);

    _XDisplay* display_;
    unsigned long root_ = 0;
    unsigned numLockMask_ = 0;
    bool xtest_ = false;
    Sink sink_;
    Passes passes_;
    std::map<HotkeyId, Registration> registrations_;
};

}  // namespace km::gtk
