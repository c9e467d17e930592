#include "platform/gtk/x11/GrabFocusFilter.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace km::gtk {
namespace {

int gInputOpcode = -1;

bool causedByGrab(int mode) {
    return mode == NotifyGrab || mode == NotifyUngrab;
}

// GDK reads focus changes both as core events and as XInput 2 events, by the toolkit's version.
GdkFilterReturn dropGrabFocusChanges(GdkXEvent* native, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(native);
    if (event->type == FocusIn || event->type == FocusOut)
        return causedByGrab(event->xfocus.mode) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    if (event->type != GenericEvent || event->xcookie.extension != gInputOpcode)
        return GDK_FILTER_CONTINUE;
    if (event->xcookie.evtype != XI_FocusIn && event->xcookie.evtype != XI_FocusOut)
        return GDK_FILTER_CONTINUE;
    const auto* focus = static_cast<const XIFocusInEvent*>(event->xcookie.data);
    if (focus == nullptr) return GDK_FILTER_CONTINUE;
    // XInput 2 tells passive grabs (our key grabs) from active ones; the core protocol does not.
    switch (focus->mode) {
        case XINotifyGrab:
        case XINotifyUngrab:
        case XINotifyPassiveGrab:
        case XINotifyPassiveUngrab:
            return GDK_FILTER_REMOVE;
        default:
            return GDK_FILTER_CONTINUE;
    }
}

}  // namespace

void ignoreFocusChangesOfKeyboardGrabs() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    int event = 0, error = 0;
    if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XInputExtension", &gInputOpcode, &event,
                         &error))
        gInputOpcode = -1;
    gdk_window_add_filter(nullptr, dropGrabFocusChanges, nullptr);
}

void stopIgnoringFocusChangesOfKeyboardGrabs() {
    gdk_window_remove_filter(nullptr, dropGrabFocusChanges, nullptr);
}

}  // namespace km::gtk
