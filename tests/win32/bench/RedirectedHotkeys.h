#pragma once

#include "platform/Hotkeys.h"

namespace km::bench {

// Registers with a real service, but for one window of ours: the engine's windows are fakes,
// so their handles are replaced by the window that receives the notifications.
class RedirectedHotkeys final : public platform::HotkeyService {
  public:
    RedirectedHotkeys(platform::HotkeyService& system, NativeHandle window)
        : system_(system), window_(window) {}
    HotkeyId registerHotkey(NativeHandle, NativeHandle, platform::ModifierSet modifiers,
                            HotkeyValue key) override {
        return system_.registerHotkey(window_, window_, modifiers, key);
    }
    void unregisterHotkey(NativeHandle, HotkeyId id) override {
        system_.unregisterHotkey(window_, id);
    }

  private:
    platform::HotkeyService& system_;
    NativeHandle window_;
};

}  // namespace km::bench
