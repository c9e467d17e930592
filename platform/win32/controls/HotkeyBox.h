#pragma once

#include <string>

#include "platform/Types.h"

namespace km::win32 {

// The hotkey box (kHotkeyBoxClass of Messages.h): an edit-like box that, while it has the
// focus, takes the next key pressed as its value, the bare virtual-key code whatever modifiers
// are held. Backspace empties it. Registering again does nothing.
void registerHotkeyBoxClass();

// What a box shows for a value: a short key-cap name ("A", "F10", "Left", "Num5"), empty for 0.
std::wstring hotkeyKeyName(HotkeyValue value);

}  // namespace km::win32
