#include <glib-unix.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Program.h"
#include "platform/core/GamePage.h"
#include "platform/gtk/controls/WebEngine.h"
#include "platform/gtk/controls/WebPane.h"
#include "platform/gtk/window/GtkDesktop.h"
#include "platform/gtk/window/GtkUiTasks.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "platform/gtk/x11/GrabFocusFilter.h"
#include "platform/gtk/x11/XInputThread.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/BrowserDataFolders.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/SettingsFolder.h"
#include "platform/posix/TimerfdScheduler.h"

namespace km::platform {
namespace {

// The timed steps of the user-interface thread run in its GLib main loop.
guint attachScheduler(TimerfdScheduler& scheduler) {
    if (scheduler.fd() < 0) return 0;
    return g_unix_fd_add(
        scheduler.fd(), G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
            static_cast<TimerfdScheduler*>(data)->runDue();
            return G_SOURCE_CONTINUE;
        },
        &scheduler);
}

// "--game-page URL" (or "--game-page=URL") points the game pane at another page, wherever the
// program loads its game.
void applyGamePageOption(const ProgramStart& start) {
    const std::vector<std::string> arguments(start.argv + (start.argc > 0 ? 1 : 0),
                                             start.argv + start.argc);
    const std::optional<std::string> page = gamePageOption(arguments);
    if (!page) return;
    for (const char* address : start.gamePages) redirectAddress(address, *page);
}

// The engine's storage goes where the settings go: beside a copy in a folder of its own, under
// the user's folders for an installed one.
void placeBrowserStorage(const FileSystem& disk) {
    const char* name = g_get_prgname();
    const auto folders = BrowserDataFolders::of(disk.programDirectory(), name ? name : "keymapper",
                                                BrowserDataFolders::currentEnvironment());
    if (folders) gtk::storeWebPagesIn(folders->data, folders->cache);
}

}  // namespace

int runProgram(ProgramMain program, const ProgramStart& start) {
    // XWayland too: the hotkeys are X grabs and the keys go out through XTest.
    g_setenv("GDK_BACKEND", "x11", TRUE);
    int argc = start.argc;
    char** argv = start.argv;
    if (!gtk_init_check(&argc, &argv)) {
        g_printerr("keymapper: no X display to open (is DISPLAY set?)\n");
        return 1;
    }
    gtk::ignoreFocusChangesOfKeyboardGrabs();
    applyGamePageOption(start);
    auto input = gtk::XInputThread::start();
    if (!input) {
        g_printerr("keymapper: the input thread could not open the X display\n");
        return 1;
    }
    int result = 0;
    {
        PosixFileSystem disk;
        placeBrowserStorage(disk);
        SettingsFolder files(disk, SettingsFolder::currentEnvironment());
        IconvGbkCodec codec;
        IniFileStore ini(files, codec);
        TimerfdScheduler scheduler;
        const guint schedulerSource = attachScheduler(scheduler);
        gtk::GtkWindowSystem windows;
        gtk::GtkDesktop desktop;
        gtk::GtkUiTasks ui;
        Platform platform{*input, scheduler, files, ini, windows, desktop, ui};
        result = program(platform);
        if (schedulerSource != 0) g_source_remove(schedulerSource);
    }
    // Every handler detached and every grab lifted before the windows' display goes.
    input.reset();
    return result;
}

}  // namespace km::platform
