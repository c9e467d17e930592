#include "platform/gtk/x11/XTestKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

#include "platform/gtk/x11/KeysymTable.h"

namespace km::gtk {

XTestKeys::XTestKeys(Display* display, XRawKeys& raw) : display_(display), raw_(raw) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    available_ = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == True;
}

void XTestKeys::release(unsigned keycode) {
    if (!available_) return;
    raw_.ourKey(keycode, false);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
}

void XTestKeys::press(unsigned keycode) {
    raw_.ourKey(keycode, true);
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
}

bool XTestKeys::send(std::span<const HotkeyValue> keys) {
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

    // The server drops the press of a key that is down already (a key the user holds while we
    // send it), and the game would see no key at all: every key is released first, so that our
    // press counts. The server drops the release of a key that is up just as it drops a second
    // press, so this costs no event and, unlike asking which keys are down, no round trip.
    for (unsigned keycode : keycodes) release(keycode);
    for (unsigned keycode : keycodes) press(keycode);
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode) release(*keycode);
    XFlush(display_);
    return allSent;
}

}  // namespace km::gtk
