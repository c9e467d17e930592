#include "bench/x11/BenchClients.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <stdexcept>

namespace km::bench::x11 {

platform::MonotonicTime monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds{ts.tv_sec} + std::chrono::nanoseconds{ts.tv_nsec};
}

Presser::Presser() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display");
}

Presser::~Presser() {
    XCloseDisplay(display_);
}

platform::MonotonicTime Presser::tap(const char* keysymName) {
    const unsigned keycode = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
    const platform::MonotonicTime sent = monotonicNow();
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    XFlush(display_);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    XSync(display_, False);
    return sent;
}

EventThread::EventThread(Display* display, std::function<void(const XEvent&)> handle)
    : display_(display), handle_(std::move(handle)) {
    if (::pipe(stopPipe_) != 0) throw std::runtime_error("pipe");
    thread_ = std::thread([this] { read(); });
}

EventThread::~EventThread() {
    [[maybe_unused]] const auto written = ::write(stopPipe_[1], "x", 1);
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void EventThread::read() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (;;) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle_(event);
        }
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) return;
    }
}

MinimalRemapper::MinimalRemapper() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display");
    trigger_ = XKeysymToKeycode(display_, XStringToKeysym("j"));
    sent_ = XKeysymToKeycode(display_, XStringToKeysym("c"));
    XGrabKey(display_, static_cast<int>(trigger_), 0, DefaultRootWindow(display_), True,
             GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
    events_ =
        std::make_unique<EventThread>(display_, [this](const XEvent& event) { answer(event); });
}

MinimalRemapper::~MinimalRemapper() {
    events_.reset();
    XCloseDisplay(display_);
}

void MinimalRemapper::answer(const XEvent& event) {
    if (event.type != KeyPress || event.xkey.keycode != trigger_) return;
    // The press grabbed the whole keyboard until J goes up; C must reach the window.
    XUngrabKeyboard(display_, event.xkey.time);
    XTestFakeKeyEvent(display_, sent_, True, CurrentTime);
    XTestFakeKeyEvent(display_, sent_, False, CurrentTime);
    XFlush(display_);
}

void Target::clear() {
    std::lock_guard lock(mutex_);
    downs_.clear();
}

std::vector<Arrival> Target::waitForDowns(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return downs_.size() >= count; });
    return downs_;
}

void Target::arrived(std::string key, platform::MonotonicTime at) {
    std::lock_guard lock(mutex_);
    downs_.push_back({std::move(key), at});
    changed_.notify_all();
}

XWindowTarget::XWindowTarget(long process) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display");
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0);
    if (process != 0) {
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&process), 1);
    }
    XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    for (XEvent event;;) {
        XWindowEvent(display_, window_, StructureNotifyMask, &event);
        if (event.type == MapNotify) break;
    }
    focus();
    events_ =
        std::make_unique<EventThread>(display_, [this](const XEvent& event) { noteKey(event); });
}

XWindowTarget::~XWindowTarget() {
    events_.reset();
    XCloseDisplay(display_);
}

void XWindowTarget::focus() {
    XRaiseWindow(display_, window_);
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XWindowTarget::noteKey(const XEvent& event) {
    if (event.type != KeyPress) return;
    const platform::MonotonicTime at = monotonicNow();
    XKeyEvent key = event.xkey;
    const char* name = XKeysymToString(XLookupKeysym(&key, 0));
    arrived(name != nullptr ? name : "?", at);
}

PageProcess::PageProcess(const std::string& program) {
    if (program.empty()) return;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
    reader_ = std::thread([this] { read(); });
    std::unique_lock lock(readyMutex_);
    readySignal_.wait_for(lock, std::chrono::seconds{30}, [&] { return ready_; });
}

PageProcess::~PageProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (output_ >= 0) ::close(output_);
}

void PageProcess::read() {
    FILE* lines = ::fdopen(::dup(output_), "r");
    char line[256];
    while (std::fgets(line, sizeof line, lines) != nullptr) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "ready") {
            std::lock_guard lock(readyMutex_);
            ready_ = true;
            readySignal_.notify_all();
            continue;
        }
        std::string repeat;
        long long at = 0;
        fields >> repeat >> at;
        arrived(key, std::chrono::nanoseconds{at});
    }
    std::fclose(lines);
}

}  // namespace km::bench::x11
