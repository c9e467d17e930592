#pragma once

#include "platform/Types.h"

// How a press is matched against a registration, the same for every backend. Registrations and
// the modifiers held at a press are ModifierSets with the bits Windows gives its hotkeys.
namespace km::platform {

using ModifierSet = unsigned;
inline constexpr ModifierSet kNoModifiers = 0;
inline constexpr ModifierSet kModAlt = 0x1;
inline constexpr ModifierSet kModControl = 0x2;
inline constexpr ModifierSet kModShift = 0x4;
inline constexpr ModifierSet kModWin = 0x8;

// The modifier a key stands for (generic or either side), kNoModifiers for every other key.
ModifierSet modifierOf(HotkeyValue key);

// Whether a press of `pressed` is a press of the registered key. A generic Shift, Ctrl or Alt
// names both of its keys, as keyboards report the side; every other key matches itself only.
bool sameKey(HotkeyValue registered, HotkeyValue pressed);

// Whether one key can stand for the other, in either direction: the keys that must be lent
// around our own sends, and that one registration keeps from another.
bool keysOverlap(HotkeyValue a, HotkeyValue b);

// The modifiers that decide whether a press matches a registration: those held besides the
// pressed key itself. A bare registration does not fire while Ctrl, Alt, Shift or Windows is
// held, but a modifier key may itself be the registered key.
ModifierSet modifiersBesides(HotkeyValue pressed, ModifierSet held);

}  // namespace km::platform
