#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

namespace {

// Xvfb's keyboard has no F13 to F24, which the keyboards of the desktops that players use map to
// keycodes of their own; give them unused keycodes before the first key event.
void mapHighFunctionKeys() {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym next = XK_F13;
    for (int code = last; code >= first && next <= XK_F24; --code) {
        const auto keycode = static_cast<KeyCode>(code);
        int perCode = 0;
        KeySym* symbols = XGetKeyboardMapping(display, keycode, 1, &perCode);
        const bool unused = symbols == nullptr || symbols[0] == NoSymbol;
        if (symbols) XFree(symbols);
        if (XKeysymToKeycode(display, next) != 0) {
            ++next;
            continue;
        }
        if (!unused) continue;
        KeySym mapped[] = {next};
        XChangeKeyboardMapping(display, code, 1, mapped, 1);
        ++next;
    }
    XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
    // Software drawing and one web process: the tests run on a virtual display without a GPU.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    setenv("GDK_BACKEND", "x11", 1);
    testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "no X display: run the GTK tests through tools/with-display.sh\n");
        return 1;
    }
    mapHighFunctionKeys();
    return RUN_ALL_TESTS();
}
