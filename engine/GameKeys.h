#pragma once

#include "platform/Types.h"

namespace km::engine {

// The game's own keys, as virtual-key codes.
inline constexpr HotkeyValue kKeyAttack = 0x43;  // C
inline constexpr HotkeyValue kKeyJump = 0x58;    // X
inline constexpr HotkeyValue kKeySkillA = 0x41;  // A
inline constexpr HotkeyValue kKeySkillS = 0x53;  // S
inline constexpr HotkeyValue kKeySkillD = 0x44;  // D
inline constexpr HotkeyValue kKeySkillQ = 0x51;  // Q
inline constexpr HotkeyValue kKeySkillW = 0x57;  // W
inline constexpr HotkeyValue kKeyLeftArrow = 0x25;
inline constexpr HotkeyValue kKeyRightArrow = 0x27;

}  // namespace km::engine
