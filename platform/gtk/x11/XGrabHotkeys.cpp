#include "platform/gtk/x11/XGrabHotkeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>

#include "platform/gtk/x11/KeysymTable.h"
#include "platform/gtk/x11/XErrors.h"

namespace km::gtk {
namespace {

// Identifiers are unique across every service of the run, so a stale one never matches.
std::atomic<HotkeyId> gLastId{0};

// The modifier bits of a registration, numbered as Windows numbers them.
constexpr platform::ModifierSet kAlt = 0x1;
constexpr platform::ModifierSet kControl = 0x2;
constexpr platform::ModifierSet kShift = 0x4;
constexpr platform::ModifierSet kWin = 0x8;

unsigned xModifiers(platform::ModifierSet modifiers) {
    unsigned mask = 0;
    if (modifiers & kAlt) mask |= Mod1Mask;
    if (modifiers & kControl) mask |= ControlMask;
    if (modifiers & kShift) mask |= ShiftMask;
    if (modifiers & kWin) mask |= Mod4Mask;
    return mask;
}

// A generic modifier names both of its keys, as the Windows hook matches either side.
std::vector<Keysym> keysymsOf(HotkeyValue key) {
    switch (key) {
        case 0x10:
            return {XK_Shift_L, XK_Shift_R};
        case 0x11:
            return {XK_Control_L, XK_Control_R};
        case 0x12:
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

}  // namespace

XGrabHotkeys::XGrabHotkeys(Display* display)
    : display_(display), root_(DefaultRootWindow(display)) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    xtest_ = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == True;
    refreshNumLockMask();
}

XGrabHotkeys::~XGrabHotkeys() {
    unregisterAll();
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

void XGrabHotkeys::grab(const Registration& registration, unsigned keycode) const {
    for (unsigned mask : lockVariants(registration.modifierMask))
        XGrabKey(display_, static_cast<int>(keycode), mask, root_, True, GrabModeAsync,
                 GrabModeSync);
}

void XGrabHotkeys::ungrab(const Registration& registration, unsigned keycode) const {
    for (unsigned mask : lockVariants(registration.modifierMask))
        XUngrabKey(display_, static_cast<int>(keycode), mask, root_);
}

bool XGrabHotkeys::heldByUs(unsigned keycode, unsigned modifierMask) const {
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
        const Registration& r = entry.second;
        return r.modifierMask == modifierMask &&
               std::find(r.keycodes.begin(), r.keycodes.end(), keycode) != r.keycodes.end();
    });
}

HotkeyId XGrabHotkeys::registerHotkey(NativeHandle owner, NativeHandle receiver,
                                      platform::ModifierSet modifiers, HotkeyValue key) {
    if (key == 0) return kNoHotkeyId;
    Registration registration{owner, receiver, xModifiers(modifiers), key,
                              keycodesOf(display_, key)};
    if (registration.keycodes.empty()) return kNoHotkeyId;
    for (unsigned keycode : registration.keycodes)
        if (heldByUs(keycode, registration.modifierMask)) return kNoHotkeyId;

    // The server refuses a grab that another client holds with BadAccess, which only a
    // synchronous check sees; the grabs that did go through are undone with it.
    ErrorTrap trap(display_);
    for (unsigned keycode : registration.keycodes) grab(registration, keycode);
    if (trap.check().errors != 0) {
        for (unsigned keycode : registration.keycodes) ungrab(registration, keycode);
        XFlush(display_);
        return kNoHotkeyId;
    }
    const HotkeyId id = ++gLastId;
    registrations_.emplace(id, std::move(registration));
    return id;
}

void XGrabHotkeys::unregisterHotkey(NativeHandle owner, HotkeyId id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end() || found->second.owner != owner) return;
    for (unsigned keycode : found->second.keycodes) ungrab(found->second, keycode);
    registrations_.erase(found);
    XFlush(display_);
}

void XGrabHotkeys::unregisterAllOf(NativeHandle owner) {
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (it->second.owner != owner) {
            ++it;
            continue;
        }
        for (unsigned keycode : it->second.keycodes) ungrab(it->second, keycode);
        it = registrations_.erase(it);
    }
    XFlush(display_);
}

void XGrabHotkeys::unregisterAll() {
    if (registrations_.empty()) return;
    for (const auto& [id, registration] : registrations_)
        for (unsigned keycode : registration.keycodes) ungrab(registration, keycode);
    registrations_.clear();
    XFlush(display_);
}

void XGrabHotkeys::handleEvent(const XEvent& event) {
    if (event.type == MappingNotify) {
        XMappingEvent mapping = event.xmapping;
        XRefreshKeyboardMapping(&mapping);
        if (mapping.request != MappingPointer) followNewKeyboardMap();
        return;
    }
    if (event.type != KeyPress) return;
    const unsigned pressedMask = event.xkey.state & ~(LockMask | numLockMask_);
    for (const auto& [id, registration] : registrations_) {
        if (registration.modifierMask != pressedMask) continue;
        const auto& codes = registration.keycodes;
        if (std::find(codes.begin(), codes.end(), event.xkey.keycode) == codes.end()) continue;
        if (passes_ && passes_(registration.receiver, id)) break;
        XAllowEvents(display_, AsyncKeyboard, event.xkey.time);
        takeKeyUpAndGrabOff(event.xkey.keycode, event.xkey.time);
        if (sink_) sink_(registration.receiver, id);
        return;
    }
    // Let pass, or no longer ours (unregistered while the press was on its way): the focused
    // window gets it, and its key-up, as if we held no grab.
    XAllowEvents(display_, ReplayKeyboard, event.xkey.time);
    XFlush(display_);
}

// Another layout, or keys moved by the user: a bound key is wherever the new map puts it, and
// NumLock may sit on another modifier. The grabs move with them; a key code that another
// client has grabbed meanwhile stays without ours.
void XGrabHotkeys::followNewKeyboardMap() {
    for (const auto& [id, registration] : registrations_)
        for (unsigned keycode : registration.keycodes) ungrab(registration, keycode);
    refreshNumLockMask();
    ErrorTrap trap(display_);
    for (auto& [id, registration] : registrations_) {
        registration.keycodes = keycodesOf(display_, registration.key);
        for (unsigned keycode : registration.keycodes) grab(registration, keycode);
    }
    trap.check();
}

// A press of a grabbed key grabs the whole keyboard until the key goes up, which would keep
// every other key, and the keys we send for this one, from the game. Releasing the key through
// XTest while the grab still holds ends the grab and brings the key-up to us instead of to the
// game; the key is then up for the server, which drops the user's own key-up when it comes.
void XGrabHotkeys::takeKeyUpAndGrabOff(unsigned keycode, unsigned long time) {
    if (xtest_) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    // Not flushed here: the keys the press sends follow in the same write, and the poll loop
    // flushes whatever is left before it sleeps.
    XUngrabKeyboard(display_, time);
}

void XGrabHotkeys::liftGrabs(std::span<const unsigned> keycodes) {
    for (const auto& [id, registration] : registrations_)
        for (unsigned keycode : keycodes)
            if (std::find(registration.keycodes.begin(), registration.keycodes.end(), keycode) !=
                registration.keycodes.end())
                ungrab(registration, keycode);
}

void XGrabHotkeys::restoreGrabs(std::span<const unsigned> keycodes) {
    for (const auto& [id, registration] : registrations_)
        for (unsigned keycode : keycodes)
            if (std::find(registration.keycodes.begin(), registration.keycodes.end(), keycode) !=
                registration.keycodes.end())
                grab(registration, keycode);
}

}  // namespace km::gtk
