// The window contract over the GTK backend: the user's acts arrive as GTK delivers them to the
// widgets, on a display of the test's own.
#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/window/ExactLayout.h"
#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "tests/contract/WindowContract.h"

namespace km::contract {
namespace {

struct GtkRig {
    static gtk::GtkWindowSystem& system() {
        static gtk::GtkWindowSystem windows;
        return windows;
    }
    static gtk::GtkTableWindow& gtkOf(platform::Window& window) {
        return static_cast<gtk::GtkTableWindow&>(window);
    }
    static void settle() { gtk::testing::pumpFor(std::chrono::milliseconds(5)); }

    ~GtkRig() { settle(); }

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) {
        auto made = system().create(spec, owner);
        settle();
        return made;
    }
    // As the accessibility layer clicks a button: only a sensitive button takes the click, and
    // a label is no button.
    void click(platform::Window& window, std::string_view unit) {
        const gtk::UnitWidgets* widgets = gtkOf(window).unitWidgets(unit);
        if (widgets && GTK_IS_BUTTON(widgets->control) && gtk_widget_is_sensitive(widgets->control))
            gtk_button_clicked(GTK_BUTTON(widgets->control));
        settle();
    }
    void closeBox(platform::Window& window) {
        if (GtkWidget* frame = gtkOf(window).toplevel()) gtk_window_close(GTK_WINDOW(frame));
        settle();
    }
    bool shownChecked(platform::Window& window, std::string_view item) {
        const gtk::MenuSet* menus = gtkOf(window).menus();
        GtkWidget* widget = menus != nullptr ? menus->item(item) : nullptr;
        return widget != nullptr && GTK_IS_CHECK_MENU_ITEM(widget) &&
               gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
    }
    void chooseMenu(platform::Window& window, std::string_view item) {
        if (const gtk::MenuSet* menus = gtkOf(window).menus()) {
            if (GtkWidget* widget = menus->item(item))
                gtk_menu_item_activate(GTK_MENU_ITEM(widget));
        }
        settle();
    }
    void dragSlider(platform::Window& window, std::string_view slider, int position) {
        if (const gtk::UnitWidgets* widgets = gtkOf(window).unitWidgets(slider))
            gtk_range_set_value(GTK_RANGE(widgets->control), position);
        settle();
    }
    void changeDpi(platform::Window& window, int dpi) { gtkOf(window).applyDpi(dpi); }
    // A key event as GDK delivers it to the window, which hands it to its focus first.
    void dialogKey(platform::Window& window, platform::DialogKey key) {
        GtkWidget* frame = gtkOf(window).toplevel();
        if (frame == nullptr) return;
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(frame)));
        event->key.keyval = key == platform::DialogKey::Enter ? GDK_KEY_Return : GDK_KEY_Escape;
        event->key.time = GDK_CURRENT_TIME;
        gdk_event_set_device(
            event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gboolean handled = FALSE;
        g_signal_emit_by_name(frame, "key-press-event", event, &handled);
        event->type = GDK_KEY_RELEASE;
        g_signal_emit_by_name(frame, "key-release-event", event, &handled);
        gdk_event_free(event);
        settle();
    }
    platform::Rect devicePlace(platform::Window& window, std::string_view unit) {
        const gtk::UnitWidgets* widgets = gtkOf(window).unitWidgets(unit);
        if (widgets == nullptr) return {};
        return gtk::exactLayoutChildRect(gtk_widget_get_parent(widgets->placed), widgets->placed)
            .value_or(platform::Rect{});
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Gtk, WindowContract, GtkRig);

}  // namespace
}  // namespace km::contract
