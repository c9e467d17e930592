#pragma once

#include "platform/Types.h"

// The stored key codes (HotkeyValue: the Windows virtual-key numbers, which both settings files
// hold) that the shared code names. Each backend maps them to its own keys.
namespace km::keys {

inline constexpr HotkeyValue kBackspace = 0x08;
inline constexpr HotkeyValue kTab = 0x09;
inline constexpr HotkeyValue kClear = 0x0C;
inline constexpr HotkeyValue kEnter = 0x0D;
inline constexpr HotkeyValue kShift = 0x10;
inline constexpr HotkeyValue kControl = 0x11;
inline constexpr HotkeyValue kAlt = 0x12;
inline constexpr HotkeyValue kPause = 0x13;
inline constexpr HotkeyValue kCapsLock = 0x14;
inline constexpr HotkeyValue kEscape = 0x1B;
inline constexpr HotkeyValue kSpace = 0x20;
inline constexpr HotkeyValue kPageUp = 0x21;
inline constexpr HotkeyValue kPageDown = 0x22;
inline constexpr HotkeyValue kEnd = 0x23;
inline constexpr HotkeyValue kHome = 0x24;
inline constexpr HotkeyValue kLeft = 0x25;
inline constexpr HotkeyValue kUp = 0x26;
inline constexpr HotkeyValue kRight = 0x27;
inline constexpr HotkeyValue kDown = 0x28;
inline constexpr HotkeyValue kPrintScreen = 0x2C;
inline constexpr HotkeyValue kInsert = 0x2D;
inline constexpr HotkeyValue kDelete = 0x2E;
inline constexpr HotkeyValue kLeftWin = 0x5B;
inline constexpr HotkeyValue kRightWin = 0x5C;
inline constexpr HotkeyValue kApps = 0x5D;
inline constexpr HotkeyValue kNumpad0 = 0x60;  // to kNumpad0 + 9
inline constexpr HotkeyValue kNumpadMultiply = 0x6A;
inline constexpr HotkeyValue kNumpadAdd = 0x6B;
inline constexpr HotkeyValue kNumpadSeparator = 0x6C;
inline constexpr HotkeyValue kNumpadSubtract = 0x6D;
inline constexpr HotkeyValue kNumpadDecimal = 0x6E;
inline constexpr HotkeyValue kNumpadDivide = 0x6F;
inline constexpr HotkeyValue kF1 = 0x70;  // to kF1 + 23 (F24)
inline constexpr HotkeyValue kF4 = kF1 + 3;
inline constexpr HotkeyValue kF24 = kF1 + 23;
inline constexpr HotkeyValue kNumLock = 0x90;
inline constexpr HotkeyValue kScrollLock = 0x91;
inline constexpr HotkeyValue kLeftShift = 0xA0;
inline constexpr HotkeyValue kRightShift = 0xA1;
inline constexpr HotkeyValue kLeftControl = 0xA2;
inline constexpr HotkeyValue kRightControl = 0xA3;
inline constexpr HotkeyValue kLeftAlt = 0xA4;
inline constexpr HotkeyValue kRightAlt = 0xA5;
// Not keys of their own: an input method composing, a character injected without a key.
inline constexpr HotkeyValue kImeProcessing = 0xE5;
inline constexpr HotkeyValue kInjectedCharacter = 0xE7;
// Stored codes are below this.
inline constexpr HotkeyValue kKeyCodeLimit = 0xFF;

}  // namespace km::keys
