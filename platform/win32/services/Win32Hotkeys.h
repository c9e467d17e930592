#pragma once

#include <windows.h>

#include <map>

#include "platform/Hotkeys.h"

namespace km::win32 {

// System-wide hotkeys that our own key synthesis cannot trigger.
//
// Presses are caught by a low-level keyboard hook on the thread that registers (the UI thread):
// a physical key-down of a registered key is swallowed and posted to the receiver as
// kHotkeyNotifyMessage; injected input passes untouched. RegisterHotKey only probes whether
// the key is free and is undone at once: a kept system registration would take our own
// injected key-downs too (Windows and Wine both turn them into WM_HOTKEY).
class Win32Hotkeys final : public platform::HotkeyService {
  public:
    Win32Hotkeys() = default;
    ~Win32Hotkeys() override;
    Win32Hotkeys(const Win32Hotkeys&) = delete;
    Win32Hotkeys& operator=(const Win32Hotkeys&) = delete;

    HotkeyId registerHotkey(NativeHandle owner, NativeHandle receiver,
                            platform::ModifierSet modifiers, HotkeyValue key) override;
    void unregisterHotkey(NativeHandle owner, HotkeyId id) override;

    // Called by the hook for each physical key event; true when the event is ours to swallow.
    bool takePhysicalKeyDown(DWORD virtualKey);
    bool holdsKey(platform::ModifierSet modifiers, HotkeyValue key) const;

  private:
    struct Registration {
        HWND owner = nullptr;
        HWND receiver = nullptr;
        platform::ModifierSet modifiers = platform::kNoModifiers;
        HotkeyValue key = 0;
    };

    std::map<HotkeyId, Registration> registrations_;
};

}  // namespace km::win32
