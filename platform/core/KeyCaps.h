#pragma once

#include <optional>
#include <string>

#include "platform/Types.h"

// What a hotkey box shows and which presses it takes, the same in every backend.
namespace km::keys {

// The short key-cap name of a value ("A", "F10", "Left", "Num5", "PgDn"), short enough for the
// small boxes of the settings windows; empty for 0; "#n" for a value that is no key code.
// Nothing for a key whose cap depends on the keyboard layout (the punctuation keys): the
// backend asks its layout then, and shows unnamedKeyCap when the layout has no name either.
std::optional<std::string> keyCapName(HotkeyValue value);
std::string unnamedKeyCap(HotkeyValue value);

// A box takes the bare key, whatever modifiers are held: Backspace empties it, Alt+F4 still
// closes the window, and a modifier alone or a press that carries no key of its own (an input
// method composing, an injected character) leaves the value as it is and goes on to the system.
enum class BoxPress { Clear, Take, PassOn };
BoxPress hotkeyBoxPress(HotkeyValue key, bool altHeld);

bool isModifierKey(HotkeyValue key);

}  // namespace km::keys
