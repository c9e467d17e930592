#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Types.h"

namespace km::win32test {

// Key presses that do not come from SendInput: xdotool (named by KM_XDOTOOL, which
// tools/run-win32-tests.sh and bench/run-wine.sh set) types them into the X display that Wine
// draws on, with the pointer over a window of ours, since X sends the keys to the window under
// the pointer when nothing holds the focus.
class PhysicalKeyboard {
  public:
    struct Pacing {
        unsigned settleMs;    // after the pointer has moved, before the first key
        unsigned keyDelayMs;  // between keystrokes
    };

    PhysicalKeyboard();
    bool available() const { return !xdotool_.empty(); }

    // Starts tapping each named key (X key names: "c", "b") with the pointer over the centre of
    // `window`. Wine cannot tell when a Unix program ends, so the caller waits for the keys.
    bool startTapping(HWND window, const std::vector<std::wstring>& keyNames, Pacing pacing) const;
    // Starts xdotool's `commands` ("keydown j key b") with the pointer over the centre of
    // `window`.
    bool start(HWND window, const std::wstring& commands) const;

  private:
    std::wstring xdotool_;
};

// The X key name of a letter, digit or sided Shift, Control or Alt key.
std::wstring xKeyName(HotkeyValue key);

}  // namespace km::win32test
