#include "platform/gtk/controls/TrayIcon.h"

#include "platform/Window.h"

namespace km::gtk {
namespace {

GdkPixbuf* emptyPicture() {
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
    gdk_pixbuf_fill(picture, 0);
    return picture;
}

}  // namespace

// GtkStatusIcon is deprecated in favour of desktop-specific D-Bus protocols, but it is the
// XEmbed tray itself and stays in GTK 3 for good.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// Desktops on X11 restore a window on a single click of its tray icon, where Windows asks for
// two: the first press of the left button shows the window, and the second press of a double
// click has nothing left to do.
std::optional<int> TrayIcon::kindOfPress(GdkEventType type, guint button) {
    if (type == GDK_BUTTON_PRESS && button == GDK_BUTTON_PRIMARY) return platform::kTrayDoubleClick;
    if (type == GDK_BUTTON_PRESS && button == GDK_BUTTON_SECONDARY)
        return platform::kTrayRightClick;
    return std::nullopt;
}

gboolean TrayIcon::onButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    const std::optional<int> kind = kindOfPress(event->type, event->button);
    if (kind) static_cast<const TrayIcon*>(self)->report(*kind);
    return kind.has_value() || event->type == GDK_2BUTTON_PRESS;
}

void TrayIcon::place(GdkPixbuf* picture, std::string_view tip) {
    tip_ = std::string(tip);
    GdkPixbuf* shown = picture ? GDK_PIXBUF(g_object_ref(picture)) : emptyPicture();
    if (icon_ == nullptr) {
        icon_ = gtk_status_icon_new_from_pixbuf(shown);
        g_signal_connect(icon_, "button-press-event", G_CALLBACK(onButtonPress), this);
    } else {
        gtk_status_icon_set_from_pixbuf(icon_, shown);
    }
    g_object_unref(shown);
    gtk_status_icon_set_tooltip_text(icon_, tip_.c_str());
    gtk_status_icon_set_title(icon_, tip_.c_str());
    gtk_status_icon_set_visible(icon_, TRUE);
}

void TrayIcon::remove() {
    if (icon_ == nullptr) return;
    gtk_status_icon_set_visible(icon_, FALSE);
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
    icon_ = nullptr;
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace km::gtk
