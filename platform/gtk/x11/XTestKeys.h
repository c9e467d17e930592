#pragma once

#include <span>

#include "platform/KeySynthesis.h"

struct _XDisplay;

namespace km::gtk {

class XGrabHotkeys;

// Key synthesis through the XTest extension on one X connection, used only on the thread that
// owns it. The keys go to the window that has the keyboard focus, as a real keyboard's do; the
// hotkeys of the same connection lift their grabs on the keys of a request while it goes out,
// so our own keys never come back to us as hotkey presses.
class XTestKeys final : public platform::KeySynthesizer {
  public:
    // `grabs` may be null when the connection holds no hotkeys.
    XTestKeys(_XDisplay* display, XGrabHotkeys* grabs);

    // False without the XTest extension; then every request fails.
    bool available() const { return available_; }
    bool sendKeys(std::span<const HotkeyValue> keys) override;

  private:
    void releaseIfDown(std::span<const unsigned> keycodes);

    _XDisplay* display_;
    XGrabHotkeys* grabs_;
    bool available_ = false;
};

}  // namespace km::gtk
