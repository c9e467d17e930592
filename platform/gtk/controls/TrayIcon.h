#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace km::gtk {

// The notification-area icon of one window, on the XEmbed system tray (GtkStatusIcon). That tray
// is what XFCE, MATE, Cinnamon and LXDE panels host; KDE Plasma shows XEmbed icons through its
// xembed-sni-proxy, and GNOME shows them with the AppIndicator extension that it needs for any
// tray icon. A StatusNotifierItem of our own would need a D-Bus menu exporter in addition and
// would reach no desktop that the XEmbed icon misses.
// Reports 2 (show the window) for a left click and 3 for a right click, the kinds the window logic
// knows.
class TrayIcon {
  public:
    using Report = std::function<void(int kind)>;

    explicit TrayIcon(Report report) : report_(std::move(report)) {}
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { remove(); }

    // Adds the icon, or replaces picture and tip when it is there already. A null picture shows
    // an empty one.
    void place(GdkPixbuf* picture, std::string_view tip);
    void remove();
    bool isPlaced() const { return icon_ != nullptr; }
    std::string tip() const { return tip_; }

    // What the tray's clicks do, for tests that have no tray to click in.
    void report(int kind) const {
        if (report_) report_(kind);
    }

    // The kind a press of the icon reports, if any.
    static std::optional<int> kindOfPress(GdkEventType type, guint button);

  private:
    static gboolean onButtonPress(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);

    Report report_;
    GtkStatusIcon* icon_ = nullptr;
    std::string tip_;
};

}  // namespace km::gtk
