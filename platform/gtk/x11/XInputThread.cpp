#include "platform/gtk/x11/XInputThread.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/gtk/x11/XErrors.h"

namespace km::gtk {

std::unique_ptr<XInputThread> XInputThread::start(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (display == nullptr) return nullptr;
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    keepErrorsOfConnection(display);
    return std::unique_ptr<XInputThread>(new XInputThread(display, wakeFd));
}

// A passive grab that the thread answers itself never swallows a key that passes: it is
// replayed, so nothing is lent while it is down.
XInputThread::XInputThread(Display* display, int wakeFd)
    : InputThreadCore(platform::LendingRules{}),
      display_(display),
      wakeFd_(wakeFd),
      grabs_(display),
      raw_(display),
      keys_(display, raw_),
      focus_(display, ::getpid()),
      claim_(display) {
    readRepeatRate();
    thread_ = std::thread([this] {
        // A write to a server that went away would end the whole program with SIGPIPE from
        // inside this thread; blocked, it fails, Xlib reports the connection lost, and the
        // thread ends in order.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        loop();
    });
}

XInputThread::~XInputThread() {
    shutDown();
    post([this] {
        grabs_.ungrabAll();
        claim_.giveUp();
        scheduler_.clear();
        XSync(display_, False);
        stopping_ = true;
    });
    thread_.join();
    // Xlib cannot close a connection it lost: the thread that found it gone left the
    // connection's lock waiting for it, and XCloseDisplay would wait for ever. Its socket goes.
    if (connectionLost(display_)) {
        ::close(ConnectionNumber(display_));
    } else {
        XCloseDisplay(display_);
    }
    forgetErrorsOfConnection(display_);
    ::close(wakeFd_);
}

void XInputThread::sync() {
    call([this] {
        // A handled press answers with requests of its own (let the keyboard go, replay the
        // key), whose events need one more round trip; a few rounds settle any burst of keys.
        for (int round = 0; round < 16; ++round) {
            XSync(display_, False);
            if (XQLength(display_) == 0) return;
            dispatchEvents();
        }
    });
}

// --- The hooks of the core ------------------------------------------------------------------

// Only the copy of the program that owns the claim holds keys (XCopyClaim.h says why). A lost
// connection grabs nothing: no key is held on it.
bool XInputThread::holdKey(HotkeyId id, platform::ModifierSet modifiers, HotkeyValue key) {
    return !connectionLost(display_) && claim_.take() && grabs_.grab(id, modifiers, key) &&
           !connectionLost(display_);
}

// Flushed at once: once uninstall returns, another program may take the key.
void XInputThread::releaseKey(HotkeyId id) {
    // A lost connection holds nothing, and Xlib calls on it may wait for ever (see above).
    if (connectionLost(display_)) return;
    if (heldBack_) letTakenPressGo();
    grabs_.ungrab(id);
    XFlush(display_);
}

// The core has lent the grabs of these keys already; it takes them back when this returns.
platform::SentKeys XInputThread::sendToSystem(std::span<const HotkeyValue> keys) {
    if (connectionLost(display_)) return {false, false};
    if (heldBack_) letTakenPressGo();
    return {keys_.send(keys) && !connectionLost(display_), false};
}

// Remap mode and key enhancement have stopped: another copy may hold keys now.
void XInputThread::heldNoKeys() {
    stopRepeating();
    if (!connectionLost(display_)) claim_.giveUp();
}

void XInputThread::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

bool XInputThread::onInputThread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

// --- Events ---------------------------------------------------------------------------------

void XInputThread::keyPressed(const XEvent& event) {
    const XKeyEvent& key = event.xkey;
    heldBack_ = HeldBack{key.keycode, key.time};
    const HotkeyValue value = grabs_.keyOf(key.keycode, key.state);
    const platform::ModifierSet held = XGrabHotkeys::modifiersOf(key.state);
    const Verdict verdict = keyDown(value, held);
    if (verdict == Verdict::Take) startRepeating(key.keycode, value, held);
    if (!heldBack_) return;  // let go by the answer's first request
    if (verdict == Verdict::Take) {
        letTakenPressGo();
        return;
    }
    // Let pass, or no longer ours (released while the press was on its way): the focused
    // window gets it, and its key-up, as if we held no grab.
    XAllowEvents(display_, ReplayKeyboard, key.time);
    XFlush(display_);
    heldBack_.reset();
}

// A press of a grabbed key grabs the whole keyboard until the key goes up, which would keep
// every other key, and the keys we send for this one, from the game; the keyboard's events wait
// until we let them go, so this comes before any request of the answer. Releasing the key
// through XTest while the grab still holds ends the grab and brings the key-up to us instead of
// to the game; the key is then up for the server, which drops the user's own key-up when it
// comes.
void XInputThread::letTakenPressGo() {
    const HeldBack press = *heldBack_;
    heldBack_.reset();
    XAllowEvents(display_, AsyncKeyboard, press.time);
    keys_.release(press.keycode);
    // Not flushed here: the keys of the answer follow in the same write, and the poll loop
    // flushes whatever is left before it sleeps.
    XUngrabKeyboard(display_, press.time);
}

// --- A held trigger repeats -----------------------------------------------------------------
// Windows repeats a held hotkey as the keyboard repeats its key; the X server cannot, since
// taking the press released the key through XTest. So the thread repeats it, at the rate the
// server's keyboard repeats keys, until the raw events say that the key came up or that another
// key went down (a keyboard repeats only the last key pressed). Each repeat is a press of the
// registration as any other, asked whether it passes; one that passes, or finds no registration
// any more (remap mode stopped), ends the repeating.

void XInputThread::readRepeatRate() {
    unsigned delay = 0, interval = 0;
    XKeyboardState keyboard{};
    XGetKeyboardControl(display_, &keyboard);
    keyboardRepeats_ = raw_.available() && keyboard.global_auto_repeat == AutoRepeatModeOn &&
                       XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay, &interval) &&
                       interval > 0;
    repeatDelay_ = std::chrono::milliseconds{delay};
    repeatInterval_ = std::chrono::milliseconds{interval};
}

void XInputThread::startRepeating(unsigned keycode, HotkeyValue key, platform::ModifierSet held) {
    stopRepeating();
    if (!keyboardRepeats_) return;
    repeating_ = Repeating{keycode, key, held, 0};
    repeating_->next =
        scheduler_.callAt(scheduler_.now() + repeatDelay_, [this] { repeatPress(); });
}

void XInputThread::repeatPress() {
    if (!repeating_) return;
    repeating_->next = 0;
    const Repeating repeat = *repeating_;
    if (!raw_.isDown(repeat.keycode)) {
        repeating_.reset();
        return;
    }
    // Its key-up comes at once, as the taken press's own does: the server has it up already.
    const Verdict verdict = keyDown(repeat.key, repeat.held);
    keyUp(repeat.key);
    if (verdict != Verdict::Take || !repeating_) {
        repeating_.reset();
        return;
    }
    repeating_->next =
        scheduler_.callAt(scheduler_.now() + repeatInterval_, [this] { repeatPress(); });
}

void XInputThread::stopRepeating() {
    if (!repeating_) return;
    if (repeating_->next != 0) scheduler_.cancel(repeating_->next);
    repeating_.reset();
}

void XInputThread::followRawKey(const XRawKeys::Change& change) {
    if (!repeating_) return;
    if (change.keycode == repeating_->keycode ? !change.down : change.down) stopRepeating();
}

void XInputThread::handleEvent(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
            keyPressed(event);
            break;
        case KeyRelease:
            // Only the key-ups of the presses we took reach us: the grab ends with them.
            keyUp(grabs_.keyOf(event.xkey.keycode, event.xkey.state));
            break;
        case MappingNotify:
            grabs_.followNewKeyboardMap(event);
            break;
        default:
            if (const std::optional<XRawKeys::Change> change = raw_.follow(event)) {
                followRawKey(*change);
                break;
            }
            if (claim_.follow(event)) break;
            if (focus_.follow(event)) foregroundChanged(focus_.ours());
            break;
    }
}

void XInputThread::dispatchEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handleEvent(event);
    }
}

void XInputThread::loop() {
    pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0},
                     {scheduler_.fd(), POLLIN, 0},
                     {wakeFd_, POLLIN, 0}};
    focus_.start();
    foregroundChanged(focus_.ours());
    while (!stopping_ && !connectionLost(display_)) {
        // Events a reply brought along sit in Xlib's queue without the socket being readable.
        dispatchEvents();
        const bool stepIsNear = scheduler_.stepIsNear();
        if (::poll(fds, 3, stepIsNear ? 0 : -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        if (stepIsNear || (fds[1].revents & POLLIN)) {
            // Events that came with the timer came first: a focus that went to another client
            // cancels the step before it goes out.
            if (fds[0].revents & POLLIN) dispatchEvents();
            scheduler_.runDue();
        }
        if (fds[2].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
            runRequests();
        }
    }
    // However the loop ended (the server went away at a logout, or the destructor asked), a
    // request made from now on, or waiting now, returns at once instead of waiting for it.
    inputThreadEnded();
}

}  // namespace km::gtk
