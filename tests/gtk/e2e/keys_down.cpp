// Prints the keysym name of every key the X server holds down, one a line: nothing when no key
// is stuck.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    std::array<char, 32> keymap{};
    XQueryKeymap(display, keymap.data());
    for (unsigned code = 8; code < 256; ++code) {
        const unsigned byte = static_cast<unsigned char>(keymap[code / 8]);
        if (((byte >> (code % 8)) & 1u) == 0) continue;
        const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        const char* name = XKeysymToString(keysym);
        std::printf("%s\n", name != nullptr ? name : "?");
    }
    XCloseDisplay(display);
    return 0;
}
