#include "platform/gtk/x11/XTestKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

#include "platform/gtk/x11/KeysymTable.h"
#include "platform/gtk/x11/XGrabHotkeys.h"

namespace km::gtk {

XTestKeys::XTestKeys(Display* display, XGrabHotkeys* grabs) : display_(display), grabs_(grabs) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    available_ = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == True;
}

// The server drops the press of a key that is down already (a key the user holds while we send
// it), and the game would see no key at all: every key is released first, so that our press
// counts. The server drops the release of a key that is up just as it drops a second press, so
// this costs no event and, unlike asking which keys are down, no round trip.
void XTestKeys::releaseIfDown(std::span<const unsigned> keycodes) {
    for (unsigned keycode : keycodes) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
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
