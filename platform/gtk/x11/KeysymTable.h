#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace km::gtk {

// An X keysym as the plain number the X protocol gives it.
using Keysym = std::uint32_t;
inline constexpr Keysym kNoKeysym = 0;

// The keysym that a key code stands for on a US layout: the unshifted symbol of its key
// (lower-case letters, digits, the punctuation without Shift), the left key for a generic
// modifier. kNoKeysym for 0 and for codes that name no key of a PC keyboard.
Keysym keysymForVirtualKey(HotkeyValue virtualKey);

// The key code of the key that produces `keysym` on a US layout, whichever shift level
// produced it ('A' and 'a' are both the A key, '!' is the 1 key), the keypad's navigation
// symbols as the keys Windows reports with NumLock off. 0 for a keysym of no such key.
HotkeyValue virtualKeyForKeysym(Keysym keysym);

}  // namespace km::gtk
