#include "platform/gtk/x11/XCopyClaim.h"

#include <X11/Xlib.h>

#include <string>

namespace km::gtk {

XCopyClaim::XCopyClaim(Display* display) : display_(display) {
    const std::string name = "KEYMAPPER_INPUT_S" + std::to_string(DefaultScreen(display));
    selection_ = XInternAtom(display, name.c_str(), False);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    window_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                            InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
}

// Looking and taking are one step for the server (no other client runs between them), so two
// copies that start at the same moment cannot both take it.
bool XCopyClaim::take() {
    if (held_) return true;
    XGrabServer(display_);
    if (XGetSelectionOwner(display_, selection_) == None)
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    XUngrabServer(display_);
    held_ = XGetSelectionOwner(display_, selection_) == window_;
    return held_;
}

void XCopyClaim::giveUp() {
    if (!held_) return;
    // Waited for, so that another copy that asks once this returns finds it free.
    XSetSelectionOwner(display_, selection_, None, CurrentTime);
    XSync(display_, False);
    held_ = false;
}

bool XCopyClaim::follow(const XEvent& event) {
    if (event.type == SelectionClear && event.xselectionclear.selection == selection_) {
        held_ = false;
        return true;
    }
    if (event.type != SelectionRequest || event.xselectionrequest.selection != selection_)
        return false;
    // The selection names the copy that holds keys; it has no contents to give.
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent refusal{};
    refusal.xselection.type = SelectionNotify;
    refusal.xselection.requestor = request.requestor;
    refusal.xselection.selection = request.selection;
    refusal.xselection.target = request.target;
    refusal.xselection.property = None;
    refusal.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &refusal);
    XFlush(display_);
    return true;
}

}  // namespace km::gtk
