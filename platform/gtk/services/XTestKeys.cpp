#include "platform/gtk/services/XTestKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <vector>

#include "platform/gtk/services/KeysymTable.h"
#include "platform/gtk/services/XGrabHotkeys.h"

namespace km::gtk {
namespace {

bool isDown(const std::array<char, 32>& keymap, unsigned keycode) {
    const unsigned byte = static_cast<unsigned char>(keymap[keycode / 8]);
    return (byte >> (keycode % 8)) & 1u;
}

}  // namespace

XTestKeys::XTestKeys(Display* display, XGrabHotkeys* grabs) : display_(display), grabs_(grabs) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    available_ = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == True;
}

// The server drops the press of a key that is down already (the trigger the user still holds,
// when it is also the key we send), and the game would see no key at all: such a key is
// released first, so that our press counts.
void XTestKeys::releaseIfDown(std::span<const unsigned> keycodes) {
    std::array<char, 32> keymap{};
    XQueryKeymap(display_, keymap.data());
    for (unsigned keycode : keycodes)
        if (isDown(keymap, keycode)) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
}

bool XTestKeys::sendKeys(std::span<const HotkeyValue> keys) {
    bool allSent = true;
    std::vector<unsigned> keycodes;
    for (HotkeyValue key : keys) {
        if (!namesKey(key)) continue;
        const Keysym keysym = keysymForVirtualKey(key);
        const KeyCode keycode = keysym == kNoKeysym ? 0 : XKeysymToKeycode(display_, keysym);
        if (keycode == 0 || !available_) {
            allSent = false;
            continue;
        }
        keycodes.push_back(keycode);
    }
    if (keycodes.empty()) return allSent;

    if (grabs_ != nullptr) grabs_->liftGrabs(keycodes);
    releaseIfDown(keycodes);
    for (unsigned keycode : keycodes) XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode)
        XTestFakeKeyEvent(display_, *keycode, False, CurrentTime);
    if (grabs_ != nullptr) grabs_->restoreGrabs(keycodes);
    XFlush(display_);
    return allSent;
}

}  // namespace km::gtk
