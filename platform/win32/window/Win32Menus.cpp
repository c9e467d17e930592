#include "platform/win32/window/Win32Menus.h"

#include <utility>

#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

std::optional<WORD> namedKey(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<WORD>(c);
        return std::nullopt;
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        for (char digit : name.substr(1)) {
            if (digit < '0' || digit > '9') return std::nullopt;
            number = number * 10 + (digit - '0');
            if (number > 24) return std::nullopt;
        }
        if (number >= 1) return static_cast<WORD>(VK_F1 + number - 1);
        return std::nullopt;
    }
    struct Named {
        std::string_view name;
        WORD key;
    };
    static constexpr Named kNames[] = {
        {"Del", VK_DELETE},     {"Delete", VK_DELETE}, {"Ins", VK_INSERT},  {"Insert", VK_INSERT},
        {"Esc", VK_ESCAPE},     {"Enter", VK_RETURN},  {"Space", VK_SPACE}, {"Tab", VK_TAB},
        {"Home", VK_HOME},      {"End", VK_END},       {"PgUp", VK_PRIOR},  {"PgDn", VK_NEXT},
        {"Up", VK_UP},          {"Down", VK_DOWN},     {"Left", VK_LEFT},   {"Right", VK_RIGHT},
        {"Backspace", VK_BACK},
    };
    for (const Named& named : kNames) {
        if (named.name == name) return named.key;
    }
    return std::nullopt;
}

std::optional<BYTE> modifierFlag(std::string_view name) {
    if (name == "Ctrl" || name == "Control") return static_cast<BYTE>(FCONTROL);
    if (name == "Shift") return static_cast<BYTE>(FSHIFT);
    if (name == "Alt") return static_cast<BYTE>(FALT);
    return std::nullopt;
}

}  // namespace

std::optional<ShortcutKey> parseShortcut(std::string_view text) {
    ShortcutKey shortcut;
    while (true) {
        std::size_t plus = text.find('+');
        // A trailing "+" names the plus key itself, which no menu here uses.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        std::optional<BYTE> flag = modifierFlag(text.substr(0, plus));
        if (!flag) return std::nullopt;
        shortcut.flags = static_cast<BYTE>(shortcut.flags | *flag);
        text.remove_prefix(plus + 1);
    }
    std::optional<WORD> key = namedKey(text);
    if (!key) return std::nullopt;
    shortcut.key = *key;
    return shortcut;
}

MenuSet::MenuSet(const std::vector<platform::MenuSpec>& menus, UINT firstCommand) {
    UINT nextCommand = firstCommand;
    for (const platform::MenuSpec& spec : menus) {
        HMENU menu = buildPopup(spec, nextCommand, acceleratorEntries_);
        popups_.push_back({spec.caption, menu, !spec.hiddenFromBar});
    }
    for (Popup& popup : popups_) {
        if (!popup.onBar) continue;
        if (bar_ == nullptr) bar_ = CreateMenu();
        AppendMenuW(bar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.menu),
                    toWide(popup.caption).c_str());
    }
    if (!acceleratorEntries_.empty()) {
        accelerators_ = CreateAcceleratorTableW(acceleratorEntries_.data(),
                                                static_cast<int>(acceleratorEntries_.size()));
    }
}

HMENU MenuSet::buildPopup(const platform::MenuSpec& spec, UINT& nextCommand,
                          std::vector<ACCEL>& accelerators) {
    HMENU menu = CreatePopupMenu();
    for (const platform::MenuItemSpec& item : spec.items) {
        if (item.caption == "-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT command = nextCommand++;
        std::string label = item.caption;
        if (!item.shortcut.empty()) label += "\t" + item.shortcut;
        AppendMenuW(menu, MF_STRING, command, toWide(label).c_str());
        items_.push_back({command, item.caption});
        if (std::optional<ShortcutKey> key = parseShortcut(item.shortcut)) {
            accelerators.push_back({key->flags, key->key, static_cast<WORD>(command)});
        }
    }
    return menu;
}

MenuSet::MenuSet(MenuSet&& other) noexcept {
    *this = std::move(other);
}

MenuSet& MenuSet::operator=(MenuSet&& other) noexcept {
    if (this != &other) {
        release();
        bar_ = std::exchange(other.bar_, nullptr);
        popups_ = std::exchange(other.popups_, {});
        items_ = std::exchange(other.items_, {});
        acceleratorEntries_ = std::exchange(other.acceleratorEntries_, {});
        accelerators_ = std::exchange(other.accelerators_, nullptr);
    }
    return *this;
}

MenuSet::~MenuSet() {
    release();
}

void MenuSet::release() {
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
    accelerators_ = nullptr;
    // Destroying the bar destroys the menus on it; the hidden ones go by themselves. When a
    // window took the bar along, the menus on it are gone already.
    if (bar_ != nullptr) DestroyMenu(bar_);
    for (const Popup& popup : popups_) {
        if (!popup.onBar) DestroyMenu(popup.menu);
    }
    bar_ = nullptr;
    popups_.clear();
    items_.clear();
}

HMENU MenuSet::popup(std::string_view menuCaption) const {
    for (const Popup& popup : popups_) {
        if (popup.caption == menuCaption) return popup.menu;
    }
    return nullptr;
}

const std::string* MenuSet::itemCaption(UINT command) const {
    for (const Item& item : items_) {
        if (item.command == command) return &item.caption;
    }
    return nullptr;
}

std::optional<UINT> MenuSet::command(std::string_view itemCaption) const {
    for (const Item& item : items_) {
        if (item.caption == itemCaption) return item.command;
    }
    return std::nullopt;
}

std::optional<UINT> MenuSet::commandForKey(WORD virtualKey, BYTE modifierFlags) const {
    for (const ACCEL& entry : acceleratorEntries_) {
        if (entry.key == virtualKey &&
            (entry.fVirt & (FCONTROL | FSHIFT | FALT)) == modifierFlags) {
            return entry.cmd;
        }
    }
    return std::nullopt;
}

}  // namespace km::win32
