#include "platform/core/Shortcuts.h"

#include "platform/core/KeyCodes.h"

namespace km::keys {
namespace {

std::optional<HotkeyValue> namedKey(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<HotkeyValue>(c);
        return std::nullopt;
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        for (char digit : name.substr(1)) {
            if (digit < '0' || digit > '9') return std::nullopt;
            number = number * 10 + (digit - '0');
            if (number > 24) return std::nullopt;
        }
        if (number >= 1) return kF1 + number - 1;
        return std::nullopt;
    }
    struct Named {
        std::string_view name;
        HotkeyValue key;
    };
    static constexpr Named kNames[] = {
        {"Del", kDelete},
        {"Delete", kDelete},
        {"Ins", kInsert},
        {"Insert", kInsert},
        {"Esc", kEscape},
        {"Enter", kEnter},
        {"Space", kSpace},
        {"Tab", kTab},
        {"Home", kHome},
        {"End", kEnd},
        {"PgUp", kPageUp},
        {"PgDn", kPageDown},
        {"Up", kUp},
        {"Down", kDown},
        {"Left", kLeft},
        {"Right", kRight},
        {"Backspace", kBackspace},
    };
    for (const Named& named : kNames) {
        if (named.name == name) return named.key;
    }
    return std::nullopt;
}

bool addModifier(std::string_view name, Shortcut& shortcut) {
    if (name == "Ctrl" || name == "Control") {
        shortcut.control = true;
    } else if (name == "Shift") {
        shortcut.shift = true;
    } else if (name == "Alt") {
        shortcut.alt = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<Shortcut> parseShortcut(std::string_view text) {
    Shortcut shortcut;
    while (true) {
        const std::size_t plus = text.find('+');
        // A trailing "+" names the plus key itself, which no menu here uses.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        if (!addModifier(text.substr(0, plus), shortcut)) return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    const std::optional<HotkeyValue> key = namedKey(text);
    if (!key) return std::nullopt;
    shortcut.key = *key;
    return shortcut;
}

}  // namespace km::keys
