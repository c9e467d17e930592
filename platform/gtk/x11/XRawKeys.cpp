#include "platform/gtk/x11/XRawKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace km::gtk {

XRawKeys::XRawKeys(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return;
    // From 2.1 on, raw events reach every client that asks, also while another client's grab
    // holds the keyboard; before, only the grabbing client got them.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1))
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    // Each device's own events: a master keyboard's leave out a release of a key that is up for
    // it, as the user's release of a trigger is once the grab's trick released it.
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    opcode_ = opcode;
}

void XRawKeys::ourKey(unsigned keycode, bool down) {
    if (!available() || keycode >= 256) return;
    ++(down ? ownPresses_ : ownReleases_)[keycode];
}

std::optional<XRawKeys::Change> XRawKeys::follow(const XEvent& event) {
    if (!available() || event.type != GenericEvent || event.xcookie.extension != opcode_)
        return std::nullopt;
    XGenericEventCookie cookie = event.xcookie;
    if (cookie.evtype != XI_RawKeyPress && cookie.evtype != XI_RawKeyRelease) return std::nullopt;
    if (!XGetEventData(cookie.display, &cookie)) return std::nullopt;
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    if (raw->deviceid != raw->sourceid) {  // a master's copy
        XFreeEventData(cookie.display, &cookie);
        return std::nullopt;
    }
    const unsigned keycode = static_cast<unsigned>(raw->detail);
    const bool down = cookie.evtype == XI_RawKeyPress;
    XFreeEventData(cookie.display, &cookie);
    if (keycode >= 256) return std::nullopt;
    int& own = (down ? ownPresses_ : ownReleases_)[keycode];
    if (own > 0) {
        --own;
        return std::nullopt;
    }
    down_[keycode] = down;
    return Change{keycode, down};
}

}  // namespace km::gtk
