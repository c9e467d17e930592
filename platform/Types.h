#pragma once

#include <compare>
#include <cstdint>

namespace km {

// A key as the Windows virtual-key code it names, 0 for no key. Used whole everywhere:
// hotkey boxes, both settings files, registrations and key synthesis.
using HotkeyValue = std::int32_t;

// Whether a value names a key at all. Virtual-key codes run from 1 to 254; anything else that a
// hand-edited settings file holds (256, -7, 1000) presses nothing, as 0 does.
inline constexpr bool namesKey(HotkeyValue value) {
    return value >= 1 && value <= 254;
}

// What a hotkey registration returns. A notification never carries kNoHotkeyId, so a
// failed registration, which returns it, can never match a press.
using HotkeyId = std::int32_t;
inline constexpr HotkeyId kNoHotkeyId = 0;

// An operating-system window as an opaque number (an HWND on Windows, an XID on X11).
struct NativeHandle {
    std::uintptr_t value = 0;
    friend auto operator<=>(const NativeHandle&, const NativeHandle&) = default;
    explicit operator bool() const { return value != 0; }
};

}  // namespace km
