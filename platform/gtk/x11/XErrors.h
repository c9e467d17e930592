#pragma once

struct _XDisplay;

namespace km::gtk {

// Errors of our own X connections never end the program: Xlib's default handler exits on any
// error, and an input thread must not take the whole program down for a refused grab. Other
// connections' errors (the toolkit's) go on to the handler that was installed before.
// Nor does the loss of a kept connection (its server went away): from then on Xlib's calls on
// it return at once, doing nothing, and connectionLost says so.
void keepErrorsOfConnection(_XDisplay* display);
// After the connection is closed: its record goes.
void forgetErrorsOfConnection(_XDisplay* display);
bool connectionLost(_XDisplay* display);

// The errors of one batch of requests on a kept connection, from its construction to check(),
// which waits for the server to answer everything sent so far.
class ErrorTrap {
  public:
    explicit ErrorTrap(_XDisplay* display);

    struct Result {
        int errors = 0;
        bool accessRefused = false;  // BadAccess: another client holds what we asked for
    };
    Result check();

  private:
    _XDisplay* display_;
    int errorsBefore_ = 0;
    int refusalsBefore_ = 0;
};

}  // namespace km::gtk
