#pragma once

#include <cstdint>

#include "platform/KeySynthesis.h"

namespace km::win32 {

// What every key event of ours carries in dwExtraInfo. The keyboard hook lets exactly these
// pass unexamined, so our keys never trigger a remap, of this copy or of another one, while
// injected keys of other programs (on-screen keyboards, gamepad tools, remote desktops) do.
inline constexpr std::uintptr_t kOwnInputMark = 0x4B4D4150;  // "KMAP"

// Taps and chords through SendInput, with scan codes, so that games reading either see the key.
// Values outside 1-254 name no key and press nothing.
class Win32KeySynthesizer final : public platform::KeySynthesizer {
  public:
    bool sendKeys(std::span<const HotkeyValue> keys) override;
};

}  // namespace km::win32
