#pragma once

#include <bitset>

#include "platform/Types.h"

namespace km::platform {

// The key-downs that the input thread took, so that exactly the key-ups ending them are taken
// too. A key's last key-down decides: trigger down (taken), Shift down, repeats of the trigger
// (passed, since a bare registration does not fire with Shift held), trigger up: the up passes,
// or the focused window would keep the key held down for ever.
class TakenKeys {
  public:
    void keyDown(HotkeyValue key, bool taken);
    // Whether this key-up ends a taken key-down; the key is forgotten either way.
    bool takeKeyUp(HotkeyValue key);
    void clear() { taken_.reset(); }

  private:
    std::bitset<256> taken_;
};

}  // namespace km::platform
