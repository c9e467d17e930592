#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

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

// The scan code SendInput is given for a key, and whether it carries the E0 prefix
// (KEYEVENTF_EXTENDEDKEY).
struct ScanCode {
    WORD code = 0;
    bool extended = false;
    friend bool operator==(const ScanCode&, const ScanCode&) = default;
};

// The scan code of a virtual key in a keyboard layout.
ScanCode scanCodeOf(HotkeyValue key, HKL layout);

// The layout of the window that our keys reach: the foreground window's thread's.
HKL foregroundLayout();

// Taps and chords through SendInput, with scan codes, so that games reading either see the key.
// Values outside 1-254 name no key and press nothing.
//
// The scan codes come from the layout of the foreground window, which may differ from the
// sending thread's own. They are looked up in tables made ahead, on the thread that makes the
// synthesiser, for every layout the user has loaded: a first mapping call on a thread can be
// slow (under Wine it opens the thread's own X connection), and a sending thread must not pay
// for it on the first key. A layout loaded later gets its table on its first use. sendKeys is
// called from one thread at a time.
class Win32KeySynthesizer final : public platform::KeySynthesizer {
  public:
    explicit Win32KeySynthesizer(InputInserter insert = insertWithSendInput);
    // True when the system took every event.
    bool sendKeys(std::span<const HotkeyValue> keys) override;
    // A key-down alone, marked as ours; true when the system took it.
    bool sendKeyDown(HotkeyValue key);

  private:
    using ScanTable = std::array<ScanCode, 256>;
    struct LayoutTable {
        HKL layout = nullptr;
        ScanTable scanCodes{};
    };

    UINT send(std::span<INPUT> events) const;
    const ScanTable& tableFor(HKL layout);
    void addTable(HKL layout);

    InputInserter insert_;
    std::vector<LayoutTable> tables_;
    std::size_t lastUsed_ = 0;
};

}  // namespace km::win32
