#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowTable.h"

namespace km::gtk {

// A window's menus: the bar with the menus shown on it, the menus only ever popped up, and the
// accelerators made from the items' shortcut texts, which work whether or not any bar is shown.
// Items are told apart by their captions; choosing one, by click or by its shortcut, calls
// `chosen` with its caption.
class MenuSet {
  public:
    using Chosen = std::function<void(const std::string& itemCaption)>;

    // Without a bar every menu is one that is only popped up (a window with no room for a bar).
    MenuSet(const std::vector<platform::MenuSpec>& menus, bool withBar, Chosen chosen);
    bool hasBarMenus() const { return hasBarMenus_; }
    MenuSet(const MenuSet&) = delete;
    MenuSet& operator=(const MenuSet&) = delete;
    ~MenuSet();

    // Null when every menu is hidden from the bar. The window that shows it owns it.
    GtkWidget* bar() const { return bar_; }
    GtkAccelGroup* accelerators() const { return accelerators_; }
    // Pops a menu up at the mouse pointer, attached to the window `toplevel`; false for a
    // caption the set does not have.
    bool popUp(std::string_view menuCaption, GtkWidget* toplevel) const;
    // The check mark of a checkable item; choosing the item leaves it as the program set it.
    void setChecked(std::string_view itemCaption, bool checked);
    bool isChecked(std::string_view itemCaption) const;
    // The menu of a caption, and the item of a caption, for tests; null when there is none.
    GtkWidget* menu(std::string_view menuCaption) const;
    GtkWidget* item(std::string_view itemCaption) const;

  private:
    struct Item {
        MenuSet* set;
        std::string caption;
        GtkWidget* widget = nullptr;
        bool checkable = false;
        bool checked = false;
    };
    Item* findItem(std::string_view itemCaption) const;
    static void showMark(Item& item);
    GtkWidget* buildMenu(const platform::MenuSpec& spec);
    void addShortcut(GtkWidget* item, Item* chosen, std::string_view shortcut);
    static void onActivate(GtkMenuItem* item, gpointer data);
    static gboolean onAccelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data);

    Chosen chosen_;
    GtkWidget* bar_ = nullptr;
    bool hasBarMenus_ = false;
    GtkAccelGroup* accelerators_ = nullptr;
    std::vector<std::pair<std::string, GtkWidget*>> menus_;
    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace km::gtk
