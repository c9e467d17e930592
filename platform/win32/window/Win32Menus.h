#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowTable.h"

namespace km::win32 {

// The accelerator of a shortcut text (keys::parseShortcut): flags and virtual key; nothing for
// text that names no key.
struct ShortcutKey {
    BYTE flags = FVIRTKEY;
    WORD key = 0;
    friend bool operator==(const ShortcutKey&, const ShortcutKey&) = default;
};
std::optional<ShortcutKey> shortcutAccelerator(std::string_view text);

// A window's menus: the bar with the menus shown on it, the menus only ever popped up, and the
// accelerator table made from the items' shortcut texts. Items are told apart by command
// identifiers handed out from `firstCommand` on.
class MenuSet {
  public:
    MenuSet() = default;
    MenuSet(const std::vector<platform::MenuSpec>& menus, UINT firstCommand);
    MenuSet(MenuSet&& other) noexcept;
    MenuSet& operator=(MenuSet&& other) noexcept;
    MenuSet(const MenuSet&) = delete;
    MenuSet& operator=(const MenuSet&) = delete;
    ~MenuSet();

    // Nothing when every menu is hidden from the bar.
    HMENU bar() const { return bar_; }
    // The bar is handed to a window, which destroys it with itself.
    void barDestroyedWithWindow() { bar_ = nullptr; }
    HMENU popup(std::string_view menuCaption) const;
    HACCEL accelerators() const { return accelerators_; }

    const std::string* itemCaption(UINT command) const;
    std::optional<UINT> command(std::string_view itemCaption) const;
    // The check mark of an item (MF_CHECKED on the menu that holds it).
    void setChecked(std::string_view itemCaption, bool checked) const;
    bool isChecked(std::string_view itemCaption) const;
    // The command of the accelerator for this key, if an item has it as shortcut.
    std::optional<UINT> commandForKey(WORD virtualKey, BYTE modifierFlags) const;

  private:
    struct Popup {
        std::string caption;
        HMENU menu = nullptr;
        bool onBar = false;
    };
    struct Item {
        UINT command = 0;
        std::string caption;
        HMENU menu = nullptr;
    };
    const Item* findItem(std::string_view itemCaption) const;

    HMENU buildPopup(const platform::MenuSpec& spec, UINT& nextCommand,
                     std::vector<ACCEL>& accelerators);
    void release();

    HMENU bar_ = nullptr;
    std::vector<Popup> popups_;
    std::vector<Item> items_;
    std::vector<ACCEL> acceleratorEntries_;
    HACCEL accelerators_ = nullptr;
};

}  // namespace km::win32
