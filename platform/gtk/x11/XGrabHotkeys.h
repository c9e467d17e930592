#pragma once

#include <map>
#include <vector>

#include "platform/Types.h"
#include "platform/core/ModifierRules.h"

struct _XDisplay;
union _XEvent;

namespace km::gtk {

// The X side of the input thread's hotkeys: passive key grabs on the root window of one X
// connection, used only on the thread that reads that connection's events. Which presses are
// taken is the input thread core's to say; this knows where a key lies on the keyboard and
// what X counts as a modifier.
//
// A key is grabbed on every key code that types it, bare and with each combination of CapsLock
// and NumLock, which X counts as modifiers. The grabs hold the keyboard's events back when they
// fire (synchronous keyboard mode), so that the thread can still replay a press that passes.
class XGrabHotkeys {
  public:
    // The grabs end with the connection, if they have not been lifted before.
    explicit XGrabHotkeys(_XDisplay* display);
    XGrabHotkeys(const XGrabHotkeys&) = delete;
    XGrabHotkeys& operator=(const XGrabHotkeys&) = delete;

    // Grabs `key` with `modifiers` held for `id`. False, with nothing grabbed, when the key lies
    // on no key code of the keyboard map, when one of its key codes is grabbed for another id
    // already, or when another client holds one of the grabs (BadAccess).
    bool grab(HotkeyId id, platform::ModifierSet modifiers, HotkeyValue key);
    void ungrab(HotkeyId id);
    void ungrabAll();

    // The key that a key event's key code stands for, by its keysym: the first group's, at the
    // level that CapsLock and NumLock select (`state` is the event's), so that a keypad key is
    // a digit only with NumLock on, as the Windows keyboard reports it. 0 for a key of no
    // stored code.
    HotkeyValue keyOf(unsigned keycode, unsigned state) const;
    // The modifiers held at a key event, without the locks.
    static platform::ModifierSet modifiersOf(unsigned state);

    // A MappingNotify of the connection: the keyboard map is read again and the grabs move to
    // the key codes where their keys now lie.
    void followNewKeyboardMap(const _XEvent& mappingNotify);

  private:
    struct Grab {
        unsigned modifierMask = 0;  // X modifier bits
        HotkeyValue key = 0;
        std::vector<unsigned> keycodes;  // where `key` lies in the keyboard map
    };

    bool grabbedForAnother(HotkeyId id, const Grab& wanted) const;
    void grabKeycodes(const Grab& grab) const;
    void ungrabKeycodes(const Grab& grab) const;
    std::vector<unsigned> lockVariants(unsigned modifierMask) const;
    void refreshNumLockMask();

    _XDisplay* display_;
    unsigned long root_ = 0;
    unsigned numLockMask_ = 0;
    std::map<HotkeyId, Grab> grabs_;
};

}  // namespace km::gtk
