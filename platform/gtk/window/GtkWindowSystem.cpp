#include "platform/gtk/window/GtkWindowSystem.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>

#include "platform/gtk/window/GtkDesktop.h"
#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/UnitStyle.h"

namespace km::gtk {

GtkWindowSystem::GtkWindowSystem() {
    // F10 is a menu shortcut of both programs ("启动"); GTK would otherwise open the menu bar.
    g_object_set(gtk_settings_get_default(), "gtk-menu-bar-accel", "", nullptr);
    installUnitResetCss();
    for (const int signal : {SIGTERM, SIGHUP}) {
        signalSources_.push_back(g_unix_signal_add(
            signal,
            [](gpointer self) -> gboolean {
                static_cast<GtkWindowSystem*>(self)->endSession();
                return G_SOURCE_CONTINUE;
            },
            this));
    }
}

GtkWindowSystem::~GtkWindowSystem() {
    for (const unsigned source : signalSources_) g_source_remove(source);
    if (activationCheck_ != 0) g_source_remove(activationCheck_);
}

int GtkWindowSystem::takeSerial() {
    int serial = 1;
    while (serialsInUse_.contains(serial)) ++serial;
    serialsInUse_.insert(serial);
    return serial;
}

void GtkWindowSystem::remove(GtkTableWindow* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void GtkWindowSystem::activationMayHaveChanged() {
    if (activationCheck_ != 0) return;
    activationCheck_ = g_idle_add(
        [](gpointer data) -> gboolean {
            auto* system = static_cast<GtkWindowSystem*>(data);
            system->activationCheck_ = 0;
            bool active = false;
            GList* toplevels = gtk_window_list_toplevels();
            for (GList* item = toplevels; item != nullptr && !active; item = item->next)
                active = gtk_window_is_active(GTK_WINDOW(item->data));
            g_list_free(toplevels);
            // A copy: a handler may destroy windows, which leave the list.
            for (GtkTableWindow* window : std::vector<GtkTableWindow*>(system->windows_)) {
                const auto& live = system->windows_;
                if (std::find(live.begin(), live.end(), window) != live.end())
                    window->showProgramActivation(active);
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkWindowSystem::endSession() {
    // A copy: a handler may destroy windows, which leave the list.
    for (GtkTableWindow* window : std::vector<GtkTableWindow*>(windows_)) {
        if (std::find(windows_.begin(), windows_.end(), window) != windows_.end())
            window->endSession();
    }
    endMessageBoxes();
    sessionEnded_ = true;
    quit();
}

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
