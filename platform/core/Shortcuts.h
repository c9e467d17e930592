#pragma once

#include <optional>
#include <string_view>

#include "platform/Types.h"

namespace km::keys {

// The key of a menu item's shortcut text such as "F10", "Ctrl+U" or "Ctrl+Shift+F12".
struct Shortcut {
    HotkeyValue key = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// Modifiers "Ctrl" (or "Control"), "Shift", "Alt" joined by '+' before one key: a letter or
// digit (either case), F1 to F24, or one of Del, Delete, Ins, Insert, Esc, Enter, Space, Tab,
// Home, End, PgUp, PgDn, Up, Down, Left, Right, Backspace. Nothing for text that names no key.
std::optional<Shortcut> parseShortcut(std::string_view text);

}  // namespace km::keys
