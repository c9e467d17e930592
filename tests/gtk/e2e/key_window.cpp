// Another program's window for the end-to-end runs: a mapped X window with the given title (ASCII:
// xdotool finds it by WM_NAME), in its own X client, that writes every key event it gets to a
// file, one a line ("keydown j", "keyup j"), until it is killed.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: km_e2e_key_window TITLE LOG\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    std::FILE* log = std::fopen(argv[2], "w");
    if (log == nullptr) return 1;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 300, 200, 0, 0, 0xffffff);
    XStoreName(display, window, argv[1]);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
    XMapRaised(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const KeySym keysym =
            XkbKeycodeToKeysym(display, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
        const char* name = XKeysymToString(keysym);
        std::fprintf(log, "%s %s\n", event.type == KeyPress ? "keydown" : "keyup",
                     name != nullptr ? name : "?");
        std::fflush(log);
    }
}
