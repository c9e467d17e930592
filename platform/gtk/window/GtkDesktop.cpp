#include "platform/gtk/window/GtkDesktop.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/controls/ExternalLinks.h"
#include "platform/gtk/window/GtkTableWindow.h"

namespace km::gtk {
namespace {

// The message boxes whose loops run now, innermost last.
std::vector<GtkWidget*>& openMessageBoxes() {
    static std::vector<GtkWidget*> boxes;
    return boxes;
}
bool messageBoxesEnded = false;

constexpr char kOkCaption[] = "确定";

void runMessageBox(const platform::Window* owner, std::string_view text, std::string_view title,
                   GtkMessageType type) {
    if (messageBoxesEnded) return;
    const auto* window = dynamic_cast<const GtkTableWindow*>(owner);
    GtkWidget* parent = window ? window->toplevel() : nullptr;
    const std::string body(text);
    GtkWidget* dialog =
        gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL, type,
                               GTK_BUTTONS_NONE, "%s", body.c_str());
    // GTK's stock buttons follow the session's language; the program's own texts are Chinese.
    gtk_dialog_add_button(GTK_DIALOG(dialog), kOkCaption, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
    openMessageBoxes().push_back(dialog);
    gtk_dialog_run(GTK_DIALOG(dialog));
    auto& boxes = openMessageBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), dialog), boxes.end());
    gtk_widget_destroy(dialog);
}

}  // namespace

void endMessageBoxes() {
    messageBoxesEnded = true;
    for (GtkWidget* dialog : std::vector<GtkWidget*>(openMessageBoxes()))
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
}

namespace {

GdkMonitor* primaryMonitor() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

}  // namespace

platform::Size GtkDesktop::screenSize() const {
    GdkMonitor* monitor = primaryMonitor();
    if (monitor == nullptr) return {};
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    return {area.width, area.height};
}

// Relative to the monitor's own corner, as screenSize counts from it.
platform::Rect GtkDesktop::workArea() const {
    GdkMonitor* monitor = primaryMonitor();
    if (monitor == nullptr) return {};
    GdkRectangle screen;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &screen);
    gdk_monitor_get_workarea(monitor, &area);
    return {area.x - screen.x, area.y - screen.y, area.width, area.height};
}

void GtkDesktop::showMessage(const platform::Window* owner, std::string_view text,
                             std::string_view title) {
    runMessageBox(owner, text, title, GTK_MESSAGE_INFO);
}

void GtkDesktop::showError(const platform::Window* owner, std::string_view text,
                           std::string_view title) {
    runMessageBox(owner, text, title, GTK_MESSAGE_ERROR);
}

void GtkDesktop::openAddress(std::string_view address) {
    openExternalLink(address);
}

}  // namespace km::gtk
