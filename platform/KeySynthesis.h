#pragma once

#include <span>

#include "platform/Types.h"

namespace km::platform {

// Keyboard input synthesis, delivered to the window that has the keyboard focus.
//
// One key is a tap: pressed and released. Two or three keys are a chord: pressed in the given
// order, then released in reverse order. Contract:
//  - A value that names no key (0, or anything outside 1-254, see namesKey) presses nothing;
//    the other keys of the request are still sent.
//  - Every key that was pressed is released, also when a later press of the chord failed.
//  - A key named twice in one request (two actions bound to one key) is pressed once.
//  - Synthesised input is never reported as a press of this program's hotkeys (see InputThread).
// Returns whether every key that names one went out.
class KeySynthesizer {
  public:
    virtual ~KeySynthesizer() = default;
    virtual bool sendKeys(std::span<const HotkeyValue> keys) = 0;
};

}  // namespace km::platform
