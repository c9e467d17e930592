#pragma once

#include <bitset>

#include "platform/Types.h"

namespace km::platform {

// The key-downs that the input thread took, so that exactly the key-ups ending them are taken
// too. A key-up is taken only when every key-down since the key's last key-up was taken: once
// one of them passed (a repeat while Shift was held, a key-down the handler let pass), the
// focused window holds the key and gets its key-up, whatever became of the repeats after it.
class TakenKeys {
  public:
    void keyDown(HotkeyValue key, bool taken);
    // Whether this key-up ends taken key-downs only; the key is forgotten either way.
    bool takeKeyUp(HotkeyValue key);
    // Whether the key is down with a key-down that passed: its key-up goes to a window.
    bool passedDown(HotkeyValue key) const {
        return namesKey(key) && down_.test(static_cast<std::size_t>(key)) &&
               !taken_.test(static_cast<std::size_t>(key));
    }
    void clear() {
        down_.reset();
        taken_.reset();
    }

  private:
    std::bitset<256> down_;
    std::bitset<256> taken_;
};

}  // namespace km::platform
