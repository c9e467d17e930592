// Types one key over and over through XTest at a steady rate, as a player hammering it does:
//   km_e2e_type_keys KEYSYM COUNT PER_SECOND [HOLD_MS]
// Each tap goes down, stays down HOLD_MS (default: half the period), and comes up; the taps
// start on a fixed schedule, so a slow moment does not slow the rate down after it (a tap held
// longer than the period delays the next).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void sleepUntil(const timespec& moment) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr) != 0) {
    }
}

timespec after(timespec moment, long nanoseconds) {
    moment.tv_nsec += nanoseconds;
    moment.tv_sec += moment.tv_nsec / 1'000'000'000L;
    moment.tv_nsec %= 1'000'000'000L;
    return moment;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s KEYSYM COUNT PER_SECOND [HOLD_MS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    const long count = std::atol(argv[2]);
    const long period = 1'000'000'000L / std::atol(argv[3]);
    const long hold = argc > 4 ? std::atol(argv[4]) * 1'000'000L : period / 2;
    if (keycode == 0 || count <= 0 || period <= 0 || hold <= 0) return 2;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long tap = 0; tap < count; ++tap) {
        const timespec down = after(start, tap * period);
        sleepUntil(down);
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XFlush(display);
        sleepUntil(after(down, hold));
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        XFlush(display);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
