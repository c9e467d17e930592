#include "platform/gtk/x11/XInputThread.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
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

XInputThread::XInputThread(Display* display, int wakeFd)
    : display_(display), wakeFd_(wakeFd), hotkeys_(display), keys_(display, &hotkeys_) {
    // The registration's owner is the handler that holds it; presses go back to that handler.
    hotkeys_.setSink([this](NativeHandle handler, HotkeyId id) { press(handler, id); });
    hotkeys_.setPasses([this](NativeHandle handler, HotkeyId id) {
        const auto found = handlers_.find(static_cast<platform::HandlerId>(handler.value));
        return found != handlers_.end() && found->second->passes(id);
    });
    thread_ = std::thread([this] { loop(); });
}

XInputThread::~XInputThread() {
    post([this] {
        while (!handlers_.empty()) detachOnThread(handlers_.begin()->first);
        hotkeys_.unregisterAll();
        scheduler_.clear();
        XSync(display_, False);
        stopping_ = true;
    });
    thread_.join();
    forgetErrorsOfConnection(display_);
    XCloseDisplay(display_);
    ::close(wakeFd_);
}

platform::HandlerId XInputThread::attach(std::unique_ptr<platform::PressHandler> handler) {
    platform::HandlerId id = platform::kNoHandler;
    runAndWait([&] {
        id = ++lastHandler_;
        handlers_.emplace(id, std::move(handler));
    });
    return id;
}

HotkeyId XInputThread::registerHotkey(platform::HandlerId handler, platform::ModifierSet modifiers,
                                      HotkeyValue key) {
    HotkeyId id = kNoHotkeyId;
    runAndWait([&] {
        if (!handlers_.contains(handler) || !namesKey(key)) return;
        const NativeHandle owner{handler};
        id = hotkeys_.registerHotkey(owner, owner, modifiers, key);
    });
    return id;
}

void XInputThread::unregisterHotkey(platform::HandlerId handler, HotkeyId id) {
    runAndWait([&] { hotkeys_.unregisterHotkey(NativeHandle{handler}, id); });
}

void XInputThread::detach(platform::HandlerId handler) {
    runAndWait([&] { detachOnThread(handler); });
}

void XInputThread::detachOnThread(platform::HandlerId handler) {
    hotkeys_.unregisterAllOf(NativeHandle{handler});
    const auto found = handlers_.find(handler);
    if (found == handlers_.end()) return;
    // Out of the table first: its destructor cancels its steps, and may find itself gone.
    std::unique_ptr<platform::PressHandler> gone = std::move(found->second);
    handlers_.erase(found);
}

void XInputThread::press(NativeHandle handler, HotkeyId id) {
    const auto found = handlers_.find(static_cast<platform::HandlerId>(handler.value));
    if (found != handlers_.end()) found->second->onPress(id);
}

void XInputThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void XInputThread::runAndWait(const std::function<void()>& task) {
    if (isCurrentThread()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    post([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void XInputThread::sync() {
    runAndWait([this] {
        // A handled press answers with requests of its own (let the keyboard go, replay the
        // key), whose events need one more round trip; a few rounds settle any burst of keys.
        for (int round = 0; round < 16; ++round) {
            XSync(display_, False);
            if (XQLength(display_) == 0) return;
            dispatchEvents();
        }
    });
}

void XInputThread::runPosted() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
}

void XInputThread::dispatchEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        hotkeys_.handleEvent(event);
    }
}

void XInputThread::loop() {
    pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0},
                     {scheduler_.fd(), POLLIN, 0},
                     {wakeFd_, POLLIN, 0}};
    while (!stopping_) {
        // Events a reply brought along sit in Xlib's queue without the socket being readable.
        dispatchEvents();
        const bool stepIsNear = scheduler_.stepIsNear();
        if (::poll(fds, 3, stepIsNear ? 0 : -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & (POLLHUP | POLLERR)) break;
        if (stepIsNear || (fds[1].revents & POLLIN)) scheduler_.runDue();
        if (fds[2].revents & POLLIN) runPosted();
    }
}

}  // namespace km::gtk
