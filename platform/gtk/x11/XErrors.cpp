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
};

std::mutex gMutex;
std::map<Display*, Counts> gKept;
std::atomic<XErrorHandler> gForward{nullptr};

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
