#include "platform/win32/window/Win32Menus.h"

#include <utility>

#include "platform/core/Shortcuts.h"
#include "platform/win32/Win32Text.h"

namespace km::win32 {

std::optional<ShortcutKey> shortcutAccelerator(std::string_view text) {
    const std::optional<keys::Shortcut> shortcut = keys::parseShortcut(text);
    if (!shortcut) return std::nullopt;
    BYTE flags = FVIRTKEY;
    if (shortcut->control) flags = static_cast<BYTE>(flags | FCONTROL);
    if (shortcut->shift) flags = static_cast<BYTE>(flags | FSHIFT);
    if (shortcut->alt) flags = static_cast<BYTE>(flags | FALT);
    return ShortcutKey{flags, static_cast<WORD>(shortcut->key)};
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
        items_.push_back({command, item.caption, menu});
        if (std::optional<ShortcutKey> key = shortcutAccelerator(item.shortcut)) {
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

const MenuSet::Item* MenuSet::findItem(std::string_view itemCaption) const {
    for (const Item& item : items_) {
        if (item.caption == itemCaption) return &item;
    }
    return nullptr;
}

void MenuSet::setChecked(std::string_view itemCaption, bool checked) const {
    if (const Item* item = findItem(itemCaption))
        CheckMenuItem(item->menu, item->command,
                      MF_BYCOMMAND | static_cast<UINT>(checked ? MF_CHECKED : MF_UNCHECKED));
}

bool MenuSet::isChecked(std::string_view itemCaption) const {
    const Item* item = findItem(itemCaption);
    if (item == nullptr) return false;
    const UINT state = GetMenuState(item->menu, item->command, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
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
