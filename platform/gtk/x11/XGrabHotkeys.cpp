#include "platform/gtk/x11/XGrabHotkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/core/KeyCodes.h"
#include "platform/gtk/x11/KeysymTable.h"
#include "platform/gtk/x11/XErrors.h"

namespace km::gtk {
namespace {

unsigned xModifiers(platform::ModifierSet modifiers) {
    unsigned mask = 0;
    if (modifiers & platform::kModAlt) mask |= Mod1Mask;
    if (modifiers & platform::kModControl) mask |= ControlMask;
    if (modifiers & platform::kModShift) mask |= ShiftMask;
    if (modifiers & platform::kModWin) mask |= Mod4Mask;
    return mask;
}

// A generic modifier names both of its keys, as keyboards report the side.
std::vector<Keysym> keysymsOf(HotkeyValue key) {
    switch (key) {
        case keys::kShift:
            return {XK_Shift_L, XK_Shift_R};
        case keys::kControl:
            return {XK_Control_L, XK_Control_R};
        case keys::kAlt:
            return {XK_Alt_L, XK_Alt_R};
        default:
            break;
    }
    const Keysym keysym = keysymForVirtualKey(key);
    if (keysym == kNoKeysym) return {};
    return {keysym};
}

std::vector<unsigned> keycodesOf(Display* display, HotkeyValue key) {
    std::vector<unsigned> keycodes;
    for (Keysym keysym : keysymsOf(key)) {
        const KeyCode keycode = XKeysymToKeycode(display, keysym);
        if (keycode != 0 && std::find(keycodes.begin(), keycodes.end(), keycode) == keycodes.end())
            keycodes.push_back(keycode);
    }
    return keycodes;
}

bool shareAKeycode(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    return std::any_of(a.begin(), a.end(), [&](unsigned keycode) {
        return std::find(b.begin(), b.end(), keycode) != b.end();
    });
}

}  // namespace

XGrabHotkeys::XGrabHotkeys(Display* display)
    : display_(display), root_(DefaultRootWindow(display)) {
    refreshNumLockMask();
}

void XGrabHotkeys::refreshNumLockMask() {
    // NumLock is whichever modifier its key is bound to; Mod2 on every common layout.
    numLockMask_ = Mod2Mask;
    const KeyCode numLock = XKeysymToKeycode(display_, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (map == nullptr || numLock == 0) {
        if (map != nullptr) XFreeModifiermap(map);
        return;
    }
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                numLockMask_ = 1u << modifier;
    XFreeModifiermap(map);
}

std::vector<unsigned> XGrabHotkeys::lockVariants(unsigned modifierMask) const {
    return {modifierMask, modifierMask | LockMask, modifierMask | numLockMask_,
            modifierMask | LockMask | numLockMask_};
}

void XGrabHotkeys::grabKeycodes(const Grab& grab) const {
    for (unsigned keycode : grab.keycodes)
        for (unsigned mask : lockVariants(grab.modifierMask))
            XGrabKey(display_, static_cast<int>(keycode), mask, root_, True, GrabModeAsync,
                     GrabModeSync);
}

void XGrabHotkeys::ungrabKeycodes(const Grab& grab) const {
    for (unsigned keycode : grab.keycodes)
        for (unsigned mask : lockVariants(grab.modifierMask))
            XUngrabKey(display_, static_cast<int>(keycode), mask, root_);
}

// Two keys on one key code (a layout may type both on it) would share one grab, and lifting
// one would lift the other's.
bool XGrabHotkeys::grabbedForAnother(HotkeyId id, const Grab& wanted) const {
    return std::any_of(grabs_.begin(), grabs_.end(), [&](const auto& entry) {
        return entry.first != id && entry.second.modifierMask == wanted.modifierMask &&
               shareAKeycode(entry.second.keycodes, wanted.keycodes);
    });
}

bool XGrabHotkeys::grab(HotkeyId id, platform::ModifierSet modifiers, HotkeyValue key) {
    Grab wanted{xModifiers(modifiers), key, keycodesOf(display_, key)};
    if (wanted.keycodes.empty() || grabbedForAnother(id, wanted)) return false;
    // The server refuses a grab that another client holds with BadAccess, which only a
    // synchronous check sees; the grabs that did go through are undone with it.
    ErrorTrap trap(display_);
    grabKeycodes(wanted);
    if (trap.check().errors != 0) {
        ungrabKeycodes(wanted);
        XFlush(display_);
        return false;
    }
    grabs_[id] = std::move(wanted);
    return true;
}

void XGrabHotkeys::ungrab(HotkeyId id) {
    const auto found = grabs_.find(id);
    if (found == grabs_.end()) return;
    ungrabKeycodes(found->second);
    grabs_.erase(found);
    // Not flushed: a key sent next follows in the same write, and the poll loop flushes
    // whatever is left before it sleeps.
}

void XGrabHotkeys::ungrabAll() {
    if (grabs_.empty()) return;
    for (const auto& [id, grab] : grabs_) ungrabKeycodes(grab);
    grabs_.clear();
    XFlush(display_);
}

HotkeyValue XGrabHotkeys::keyOf(unsigned keycode, unsigned state) const {
    KeySym keysym = NoSymbol;
    unsigned consumed = 0;
    if (!XkbLookupKeySym(display_, static_cast<KeyCode>(keycode), state & (LockMask | numLockMask_),
                         &consumed, &keysym))
        return 0;
    return virtualKeyForKeysym(static_cast<Keysym>(keysym));
}

platform::ModifierSet XGrabHotkeys::modifiersOf(unsigned state) {
    platform::ModifierSet held = platform::kNoModifiers;
    if (state & Mod1Mask) held |= platform::kModAlt;
    if (state & ControlMask) held |= platform::kModControl;
    if (state & ShiftMask) held |= platform::kModShift;
    if (state & Mod4Mask) held |= platform::kModWin;
    return held;
}

// Another layout, or keys moved by the user: a bound key is wherever the new map puts it, and
// NumLock may sit on another modifier. The grabs move with them; a key code that another
// client has grabbed meanwhile stays without ours.
void XGrabHotkeys::followNewKeyboardMap(const XEvent& mappingNotify) {
    XMappingEvent mapping = mappingNotify.xmapping;
    XRefreshKeyboardMapping(&mapping);
    if (mapping.request == MappingPointer) return;
    for (const auto& [id, grab] : grabs_) ungrabKeycodes(grab);
    refreshNumLockMask();
    ErrorTrap trap(display_);
    for (auto& [id, grab] : grabs_) {
        grab.keycodes = keycodesOf(display_, grab.key);
        grabKeycodes(grab);
    }
    trap.check();
}

}  // namespace km::gtk
