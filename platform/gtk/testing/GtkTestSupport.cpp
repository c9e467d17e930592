#include "platform/gtk/testing/GtkTestSupport.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>

#include <fstream>
#include <sstream>

namespace km::gtk::testing {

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

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

GtkWidget* testWindow(int left, int top, int width, int height) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_move(GTK_WINDOW(window), left, top);
    return window;
}

namespace {
void run(const std::string& command) {
    gchar* output = nullptr;
    g_spawn_command_line_sync(command.c_str(), &output, nullptr, nullptr, nullptr);
    g_free(output);
}
}  // namespace

void clickAt(int screenX, int screenY) {
    run("xdotool mousemove " + std::to_string(screenX) + " " + std::to_string(screenY) +
        " click 1");
}

void typeKeys(const std::string& xdotoolKeys) {
    run("xdotool key --delay 20 " + xdotoolKeys);
}

bool windowManagerFramesWindows() {
    return gdk_x11_screen_supports_net_wm_hint(
               gdk_screen_get_default(), gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")) !=
           FALSE;
}

void focusWindow(GtkWidget* toplevel) {
    const unsigned long xid = GDK_WINDOW_XID(gtk_widget_get_window(toplevel));
    run("xdotool windowfocus --sync " + std::to_string(xid));
}

OtherClientWindow::OtherClientWindow() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    Display* display = static_cast<Display*>(display_);
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XMapWindow(display, window_);
    XSync(display, False);
}

OtherClientWindow::~OtherClientWindow() {
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

void OtherClientWindow::takeFocus() {
    if (display_ == nullptr) return;
    Display* display = static_cast<Display*>(display_);
    XSetInputFocus(display, window_, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

TempFolder::TempFolder() {
    gchar* made = g_dir_make_tmp("km-gtk-XXXXXX", nullptr);
    path_ = made ? made : "/tmp";
    g_free(made);
}

TempFolder::~TempFolder() {
    run("rm -rf " + path_);
}

void TempFolder::write(const std::string& name, const std::string& content) const {
    std::ofstream(file(name), std::ios::binary) << content;
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace km::gtk::testing
