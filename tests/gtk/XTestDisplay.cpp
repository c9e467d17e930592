#include "tests/gtk/XTestDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/gtk/x11/KeysymTable.h"

namespace km::gtk::test {
namespace {

pid_t gServer = -1;

}  // namespace

void startVirtualDisplay() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    gServer = ::fork();
    if (gServer == 0) {
        ::close(pipeFds[0]);
        // A test killed by a timeout takes its server with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server's chatter would hold the test's output open after the test has ended.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        // Without -noreset the server resets whenever its last client leaves, and the next test
        // would find it gone for a moment.
        const std::string fd = std::to_string(pipeFds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                 "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
}

void stopVirtualDisplay() {
    if (gServer <= 0) return;
    ::kill(gServer, SIGTERM);
    ::waitpid(gServer, nullptr, 0);
    gServer = -1;
}

std::string describe(const std::vector<SeenKey>& keys) {
    std::string text;
    for (const SeenKey& key : keys) text += (key.down ? "+" : "-") + key.key + " ";
    return text;
}

std::string keysymNameOf(int virtualKey) {
    const char* name = XKeysymToString(keysymForVirtualKey(virtualKey));
    return name != nullptr ? name : "";
}

int virtualKeyNamed(const std::string& keysymName) {
    return virtualKeyForKeysym(static_cast<Keysym>(XStringToKeysym(keysymName.c_str())));
}

OtherClient::OtherClient() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display");
}

OtherClient::~OtherClient() {
    XCloseDisplay(display_);
}

void OtherClient::openFocusedWindow(long process) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    if (process != 0) {
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&process), 1);
    }
    XMapWindow(display_, window_);
    for (XEvent event; XWindowEvent(display_, window_, StructureNotifyMask, &event), true;)
        if (event.type == MapNotify) break;
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void OtherClient::focus() {
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void OtherClient::readEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage && event.xclient.message_type == markerType_) {
            markersSeen_ = event.xclient.data.l[0];
            continue;
        }
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const KeySym keysym =
            XkbKeycodeToKeysym(display_, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
        const char* name = XKeysymToString(keysym);
        seen_.push_back({name != nullptr ? name : "?", event.type == KeyPress});
    }
}

std::vector<SeenKey> OtherClient::keysSeen(std::chrono::milliseconds wait, std::size_t until) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (seen_.size() < until) {
        readEvents();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || seen_.size() >= until) break;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
    return seen_;
}

std::vector<SeenKey> OtherClient::keysSeenUntilNow() {
    if (markerType_ == 0) markerType_ = XInternAtom(display_, "KM_TEST_MARKER", False);
    XEvent marker{};
    marker.xclient.type = ClientMessage;
    marker.xclient.window = window_;
    marker.xclient.message_type = markerType_;
    marker.xclient.format = 32;
    marker.xclient.data.l[0] = ++markersSent_;
    XSendEvent(display_, window_, False, NoEventMask, &marker);
    XSync(display_, False);
    // The server queued the marker before its reply to the sync: it is in Xlib's queue now.
    readEvents();
    if (markersSeen_ != markersSent_) throw std::runtime_error("the marker did not come back");
    return seen_;
}

unsigned OtherClient::keycode(const char* keysymName) {
    return XKeysymToKeycode(display_, XStringToKeysym(keysymName));
}

void OtherClient::press(const char* keysymName) {
    XTestFakeKeyEvent(display_, keycode(keysymName), True, CurrentTime);
    XSync(display_, False);
}

void OtherClient::release(const char* keysymName) {
    XTestFakeKeyEvent(display_, keycode(keysymName), False, CurrentTime);
    XSync(display_, False);
}

bool OtherClient::setRepeat(std::chrono::milliseconds delay) {
    const bool set = XkbSetAutoRepeatRate(display_, XkbUseCoreKbd,
                                          static_cast<unsigned>(delay.count()), 40) == True;
    XSync(display_, False);
    return set;
}

void OtherClient::tap(const char* keysymName) {
    press(keysymName);
    release(keysymName);
}

namespace {
bool gRefused = false;
int noteRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) gRefused = true;
    return 0;
}
}  // namespace

bool OtherClient::grabKey(const char* keysymName) {
    gRefused = false;
    const XErrorHandler previous = XSetErrorHandler(noteRefusal);
    XGrabKey(display_, static_cast<int>(keycode(keysymName)), 0, DefaultRootWindow(display_), True,
             GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
    XSetErrorHandler(previous);
    return !gRefused;
}

void OtherClient::ungrabKey(const char* keysymName) {
    XUngrabKey(display_, static_cast<int>(keycode(keysymName)), 0, DefaultRootWindow(display_));
    XSync(display_, False);
}

void OtherClient::swapKeys(const char* first, const char* second) {
    const auto a = static_cast<KeyCode>(keycode(first));
    const auto b = static_cast<KeyCode>(keycode(second));
    int perA = 0, perB = 0;
    KeySym* symsA = XGetKeyboardMapping(display_, a, 1, &perA);
    KeySym* symsB = XGetKeyboardMapping(display_, b, 1, &perB);
    XChangeKeyboardMapping(display_, a, perB, symsB, 1);
    XChangeKeyboardMapping(display_, b, perA, symsA, 1);
    XFree(symsA);
    XFree(symsB);
    XSync(display_, False);
    // This client's own copy of the map, before its next lookup.
    XMappingEvent changed{};
    changed.type = MappingNotify;
    changed.display = display_;
    changed.request = MappingKeyboard;
    changed.first_keycode = std::min(a, b);
    changed.count = std::max(a, b) - std::min(a, b) + 1;
    XRefreshKeyboardMapping(&changed);
}

std::vector<std::string> OtherClient::keysDown() {
    std::array<char, 32> keymap{};
    XQueryKeymap(display_, keymap.data());
    std::vector<std::string> names;
    for (unsigned code = 8; code < 256; ++code) {
        const unsigned byte = static_cast<unsigned char>(keymap[code / 8]);
        if (((byte >> (code % 8)) & 1u) == 0) continue;
        const char* name =
            XKeysymToString(XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0));
        names.push_back(name != nullptr ? name : std::to_string(code));
    }
    return names;
}

bool OtherClient::capsLockOn() {
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    return (state.locked_mods & LockMask) != 0;
}

bool OtherClient::numLockOn() {
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    return (state.locked_mods & Mod2Mask) != 0;
}

}  // namespace km::gtk::test
