#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>

#include "platform/KeySynthesis.h"

namespace km::win32 {

// What every key event of ours carries in dwExtraInfo. The keyboard hook lets exactly these
// pass unexamined, so our keys never trigger a remap, of this copy or of another one, while
// injected keys of other programs (on-screen keyboards, gamepad tools, remote desktops) do.
inline constexpr std::uintptr_t kOwnInputMark = 0x4B4D4150;  // "KMAP"

// Puts events into the system's input stream and returns how many went in. The program uses
// SendInput; a test may put in one that refuses as the system can (the integrity levels of
// UIPI, another program's BlockInput, the secure desktop), which Wine never does.
using InputInserter = std::function<UINT(std::span<INPUT>)>;
UINT insertWithSendInput(std::span<INPUT> events);

// Taps and chords through SendInput, with scan codes, so that games reading either see the key.
// Values outside 1-254 name no key and press nothing.
class Win32KeySynthesizer final : public platform::KeySynthesizer {
  public:
    explicit Win32KeySynthesizer(InputInserter insert = insertWithSendInput)
        : insert_(std::move(insert)) {}
    // True when the system took every event.
    bool sendKeys(std::span<const HotkeyValue> keys) override;

  private:
    UINT send(std::span<INPUT> events) const;

    InputInserter insert_;
};

}  // namespace km::win32
