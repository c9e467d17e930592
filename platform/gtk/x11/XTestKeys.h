#pragma once

#include <span>

#include "platform/Types.h"
#include "platform/gtk/x11/XRawKeys.h"

struct _XDisplay;

namespace km::gtk {

// Key synthesis through the XTest extension on one X connection, used only on the thread that
// owns it. The keys go to the window that has the keyboard focus, as a real keyboard's do. The
// input thread lifts its grabs of the keys of a request before it goes out, so our own keys
// never come back to it as presses.
class XTestKeys {
  public:
    // Every key it sends is announced to `raw` first, whose raw events then leave it out.
    XTestKeys(_XDisplay* display, XRawKeys& raw);

    // False without the XTest extension; then every request fails.
    bool available() const { return available_; }
    // Presses the keys in order and releases them in reverse, as KeySynthesizer::sendKeys
    // describes; false when a key that names one could not be sent. Flushed at once.
    bool send(std::span<const HotkeyValue> keys);
    // Releases one key code, not flushed: the requests that follow go in the same write.
    void release(unsigned keycode);

  private:
    void press(unsigned keycode);

    _XDisplay* display_;
    XRawKeys& raw_;
    bool available_ = false;
};

}  // namespace km::gtk
