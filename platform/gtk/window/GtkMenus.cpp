#include "platform/gtk/window/GtkMenus.h"

#include "platform/core/Shortcuts.h"
#include "platform/gtk/x11/KeysymTable.h"

namespace km::gtk {
namespace {

constexpr char kSeparator[] = "-";

GdkModifierType modifiersOf(const keys::Shortcut& shortcut) {
    unsigned mask = 0;
    if (shortcut.control) mask |= GDK_CONTROL_MASK;
    if (shortcut.shift) mask |= GDK_SHIFT_MASK;
    if (shortcut.alt) mask |= GDK_MOD1_MASK;
    return static_cast<GdkModifierType>(mask);
}

// Menu captions mark their access key with '&' ("&C 控制"); GTK marks it with '_', and a literal
// '_' is doubled.
std::string mnemonicCaption(std::string_view caption) {
    std::string converted;
    for (std::size_t index = 0; index < caption.size(); ++index) {
        const char c = caption[index];
        if (c == '_') {
            converted += "__";
        } else if (c == '&' && index + 1 < caption.size() && caption[index + 1] == '&') {
            converted += '&';
            ++index;
        } else {
            converted += c == '&' ? '_' : c;
        }
    }
    return converted;
}

}  // namespace

MenuSet::MenuSet(const std::vector<platform::MenuSpec>& menus, bool withBar, Chosen chosen)
    : chosen_(std::move(chosen)), accelerators_(gtk_accel_group_new()) {
    for (const platform::MenuSpec& spec : menus) {
        GtkWidget* menu = buildMenu(spec);
        gtk_menu_set_accel_group(GTK_MENU(menu), accelerators_);
        if (spec.hiddenFromBar || !withBar) {
            g_object_ref_sink(menu);
        } else {
            if (bar_ == nullptr) {
                bar_ = gtk_menu_bar_new();
                gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "km-menubar");
            }
            GtkWidget* title =
                gtk_menu_item_new_with_mnemonic(mnemonicCaption(spec.caption).c_str());
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
            gtk_menu_shell_append(GTK_MENU_SHELL(bar_), title);
            g_object_ref(menu);
        }
        if (!spec.hiddenFromBar) hasBarMenus_ = true;
        menus_.emplace_back(spec.caption, menu);
    }
    if (bar_ != nullptr) gtk_widget_show_all(bar_);
}

MenuSet::~MenuSet() {
    // The items point into this set: they go with it.
    for (auto& [caption, menu] : menus_) {
        gtk_widget_destroy(menu);
        g_object_unref(menu);
    }
    g_object_unref(accelerators_);
}

GtkWidget* MenuSet::buildMenu(const platform::MenuSpec& spec) {
    GtkWidget* menu = gtk_menu_new();
    for (const platform::MenuItemSpec& itemSpec : spec.items) {
        if (itemSpec.caption == kSeparator) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
            continue;
        }
        const std::string label = mnemonicCaption(itemSpec.caption);
        GtkWidget* item = itemSpec.checkable ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                                             : gtk_menu_item_new_with_mnemonic(label.c_str());
        items_.push_back(
            std::make_unique<Item>(Item{this, itemSpec.caption, item, itemSpec.checkable, false}));
        g_signal_connect(item, "activate", G_CALLBACK(onActivate), items_.back().get());
        addShortcut(item, items_.back().get(), itemSpec.shortcut);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    return menu;
}

// The shortcut is an accelerator of the window's group, not of the item, so that it works while
// its menu is hidden from the bar and never shown; the item only displays it.
void MenuSet::addShortcut(GtkWidget* item, Item* chosen, std::string_view text) {
    const auto shortcut = keys::parseShortcut(text);
    if (!shortcut) return;
    const guint keyval = keysymForVirtualKey(shortcut->key);
    if (keyval == 0) return;
    const GdkModifierType modifiers = modifiersOf(*shortcut);
    GClosure* closure = g_cclosure_new(G_CALLBACK(onAccelerator), chosen, nullptr);
    gtk_accel_group_connect(accelerators_, keyval, modifiers, GTK_ACCEL_VISIBLE, closure);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keyval, modifiers);
}

MenuSet::Item* MenuSet::findItem(std::string_view itemCaption) const {
    for (const auto& item : items_)
        if (item->caption == itemCaption) return item.get();
    return nullptr;
}

// A check item flips itself when activated, and activates itself when set: our handler is
// held back meanwhile, so that setting the mark chooses nothing.
void MenuSet::showMark(Item& item) {
    if (!item.checkable) return;
    g_signal_handlers_block_by_func(item.widget, reinterpret_cast<gpointer>(&MenuSet::onActivate),
                                    &item);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item.widget), item.checked);
    g_signal_handlers_unblock_by_func(item.widget, reinterpret_cast<gpointer>(&MenuSet::onActivate),
                                      &item);
}

void MenuSet::setChecked(std::string_view itemCaption, bool checked) {
    Item* item = findItem(itemCaption);
    if (item == nullptr || !item->checkable) return;
    item->checked = checked;
    showMark(*item);
}

bool MenuSet::isChecked(std::string_view itemCaption) const {
    const Item* item = findItem(itemCaption);
    return item != nullptr && item->checkable &&
           gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item->widget));
}

void MenuSet::onActivate(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<Item*>(data);
    showMark(*item);  // the mark shows what the program makes of the choice, not the click
    // A copy: the handler may destroy the window and this set with it.
    const Chosen chosen = item->set->chosen_;
    const std::string caption = item->caption;
    if (chosen) chosen(caption);
}

gboolean MenuSet::onAccelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
    onActivate(nullptr, data);
    return TRUE;
}

GtkWidget* MenuSet::menu(std::string_view menuCaption) const {
    for (const auto& [caption, menu] : menus_) {
        if (caption == menuCaption) return menu;
    }
    return nullptr;
}

GtkWidget* MenuSet::item(std::string_view itemCaption) const {
    for (const auto& item : items_) {
        if (item->caption == itemCaption) return item->widget;
    }
    return nullptr;
}

bool MenuSet::popUp(std::string_view menuCaption, GtkWidget* toplevel) const {
    GtkWidget* shown = menu(menuCaption);
    if (shown == nullptr) return false;
    GdkWindow* anchor = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
    if (anchor == nullptr || !gtk_widget_get_mapped(toplevel)) {
        // A hidden window (the tray's menu): GTK places the menu by the event that asked for it.
        GdkEvent* event = gtk_get_current_event();
        gtk_menu_popup_at_pointer(GTK_MENU(shown), event);
        if (event) gdk_event_free(event);
        return true;
    }
    // At the pointer, wherever the request came from (a click, a shortcut key): GTK places
    // menus relative to a window of ours.
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    int x = 0;
    int y = 0;
    gdk_window_get_device_position(anchor, pointer, &x, &y, nullptr);
    GdkRectangle at{x, y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(shown), anchor, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
    return true;
}

}  // namespace km::gtk
