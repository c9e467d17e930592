#include "platform/gtk/x11/XFocusWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace km::gtk {

XFocusWatch::XFocusWatch(Display* display, pid_t ourProcess)
    : display_(display), ourProcess_(ourProcess) {}

// The root hears when the focus goes to or comes from the pointer's window or none; whatever
// else the connection selects on the root stays selected.
void XFocusWatch::start() {
    root_ = DefaultRootWindow(display_);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    XWindowAttributes attributes{};
    const long selected =
        XGetWindowAttributes(display_, root_, &attributes) != 0 ? attributes.your_event_mask : 0;
    XSelectInput(display_, root_, selected | FocusChangeMask);
    findFocus();
}

bool XFocusWatch::follow(const XEvent& event) {
    switch (event.type) {
        case FocusIn:
        case FocusOut:
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) return false;
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window != followed_) return false;
            followed_ = 0;
            break;
        default:
            return false;
    }
    findFocus();
    return true;
}

// The window that has the focus is followed from before it is asked for, so that a move right
// after the answer is heard of; when the focus has moved on meanwhile, the next one is.
void XFocusWatch::findFocus() {
    for (int tries = 0; tries < 8; ++tries) {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        if (focus == followed_ || focus == None || focus == PointerRoot || focus == root_) {
            const bool byPointer = focus == PointerRoot || focus == root_;
            ours_ = focus != None && isOurs(byPointer ? pointerWindow() : focus);
            return;
        }
        if (followed_ != 0 && followed_ != root_) XSelectInput(display_, followed_, NoEventMask);
        followed_ = focus;
        XSelectInput(display_, followed_, FocusChangeMask | StructureNotifyMask);
    }
}

unsigned long XFocusWatch::pointerWindow() const {
    Window rootReturn = None;
    Window child = None;
    int x = 0;
    int y = 0;
    int winX = 0;
    int winY = 0;
    unsigned mask = 0;
    XQueryPointer(display_, root_, &rootReturn, &child, &x, &y, &winX, &winY, &mask);
    return child;
}

bool XFocusWatch::isOurs(unsigned long window) const {
    for (Window w = window; w != None && w != root_;) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display_, w, pidAtom_, 0, 1, False, XA_CARDINAL,
                                              &type, &format, &count, &after, &data);
        if (status == Success && data != nullptr && format == 32 && count == 1) {
            const auto pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
            return pid == ourProcess_;
        }
        if (data != nullptr) XFree(data);
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned childCount = 0;
        if (XQueryTree(display_, w, &rootReturn, &parent, &children, &childCount) == 0)
            return false;
        if (children != nullptr) XFree(children);
        w = parent;
    }
    return false;
}

}  // namespace km::gtk
