#pragma once

#include "platform/KeySynthesis.h"

namespace km::win32 {

// Taps and chords through SendInput, with scan codes, so that games reading either see the key.
class Win32KeySynthesizer final : public platform::KeySynthesizer {
  public:
    bool sendKeys(std::span<const HotkeyValue> keys) override;
};

}  // namespace km::win32
