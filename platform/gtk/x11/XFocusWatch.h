#pragma once

#include <sys/types.h>

struct _XDisplay;
union _XEvent;

namespace km::gtk {

// Which client's window has the keyboard focus, kept up to date from the focus events of the
// window that has it (and of the root, for the focus that follows the pointer), so that a key
// press asks no question of the server. A window is this program's when it, or the nearest
// window above it that names a process, names ours in _NET_WM_PID, as GDK's top-level windows
// do; the focus window may be one of their children. On the input thread's connection.
class XFocusWatch {
  public:
    XFocusWatch(_XDisplay* display, pid_t ourProcess);

    // Asks the server once where the focus is and starts following it.
    void start();
    // A focus event of the window followed: true when it may have moved the focus, after which
    // ours() tells where it lies now. Focus events of grabs (ours, at each press we take) are
    // no move of the focus and cost nothing.
    bool follow(const _XEvent& event);
    bool ours() const { return ours_; }

  private:
    void findFocus();
    bool isOurs(unsigned long window) const;
    unsigned long pointerWindow() const;

    _XDisplay* display_;
    pid_t ourProcess_;
    unsigned long root_ = 0;
    unsigned long followed_ = 0;
    unsigned long pidAtom_ = 0;
    bool ours_ = false;
};

}  // namespace km::gtk
