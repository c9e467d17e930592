#include "platform/gtk/x11/XErrors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <map>
#include <mutex>

namespace km::gtk {
namespace {

struct Counts {
    int errors = 0;
    int refusals = 0;
    bool lost = false;
};

std::mutex gMutex;
std::map<Display*, Counts> gKept;
std::atomic<XErrorHandler> gForward{nullptr};
std::atomic<XIOErrorHandler> gForwardIo{nullptr};
std::once_flag gIoHandlerInstalled;

int keepError(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(gMutex);
        const auto found = gKept.find(display);
        if (found != gKept.end()) {
            ++found->second.errors;
            if (error->error_code == BadAccess) ++found->second.refusals;
            return 0;
        }
    }
    const XErrorHandler forward = gForward.load();
    return forward != nullptr ? forward(display, error) : 0;
}

// Xlib calls the handler of a lost connection on the thread that found it lost, and exits when
// the handler returns, unless the connection has an exit handler of its own: ours return, so
// that an input thread whose server went away ends, and the program with it, in order. The
// toolkit's connection goes on to the toolkit's handler, which ends the program at once.
int keepIoError(Display* display) {
    {
        std::lock_guard lock(gMutex);
        if (gKept.count(display) != 0) return 0;
    }
    const XIOErrorHandler forward = gForwardIo.load();
    return forward != nullptr ? forward(display) : 0;
}

void markLost(Display* display, void*) {
    std::lock_guard lock(gMutex);
    const auto found = gKept.find(display);
    if (found != gKept.end()) found->second.lost = true;
}

Counts countsOf(Display* display) {
    std::lock_guard lock(gMutex);
    const auto found = gKept.find(display);
    return found != gKept.end() ? found->second : Counts{};
}

// Puts our handler in place and returns the one it replaced; the toolkit may have put its own
// over ours since, in which case ours stands in for the duration of one check.
XErrorHandler installKeepError() {
    const XErrorHandler previous = XSetErrorHandler(keepError);
    if (previous != keepError) gForward.store(previous);
    return previous;
}

}  // namespace

void keepErrorsOfConnection(Display* display) {
    {
        std::lock_guard lock(gMutex);
        gKept.try_emplace(display);
    }
    installKeepError();
    std::call_once(gIoHandlerInstalled, [] { gForwardIo.store(XSetIOErrorHandler(keepIoError)); });
    XSetIOErrorExitHandler(display, markLost, nullptr);
}

bool connectionLost(Display* display) {
    return countsOf(display).lost;
}

void forgetErrorsOfConnection(Display* display) {
    std::lock_guard lock(gMutex);
    gKept.erase(display);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    const Counts counts = countsOf(display);
    errorsBefore_ = counts.errors;
    refusalsBefore_ = counts.refusals;
}

ErrorTrap::Result ErrorTrap::check() {
    const XErrorHandler previous = installKeepError();
    XSync(display_, False);
    if (previous != keepError) XSetErrorHandler(previous);
    const Counts counts = countsOf(display_);
    return {counts.errors - errorsBefore_, counts.refusals > refusalsBefore_};
}

}  // namespace km::gtk
