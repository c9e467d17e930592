#include "platform/gtk/window/GtkWindowSystem.h"

#include <gtk/gtk.h>

#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/UnitStyle.h"

namespace km::gtk {

GtkWindowSystem::GtkWindowSystem() {
    // F10 is a menu shortcut of both programs ("启动"); GTK would otherwise open the menu bar.
    g_object_set(gtk_settings_get_default(), "gtk-menu-bar-accel", "", nullptr);
    installUnitResetCss();
}

GtkWindowSystem::~GtkWindowSystem() = default;

std::unique_ptr<platform::Window> GtkWindowSystem::create(const platform::WindowSpec& spec,
                                                          const platform::Window* owner) {
    return GtkTableWindow::create(*this, spec, owner);
}

void GtkWindowSystem::run() {
    if (quitRequested_) {
        quitRequested_ = false;
        return;
    }
    ++runDepth_;
    gtk_main();
    --runDepth_;
}

void GtkWindowSystem::quit() {
    if (runDepth_ > 0 && gtk_main_level() > 0) {
        gtk_main_quit();
    } else {
        quitRequested_ = true;  // asked before the loop runs: it returns at once
    }
}

}  // namespace km::gtk
