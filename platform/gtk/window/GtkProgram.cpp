#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/Program.h"
#include "platform/gtk/controls/WebPane.h"
#include "platform/gtk/services/TimerfdScheduler.h"
#include "platform/gtk/services/XInputThread.h"
#include "platform/gtk/window/GtkDesktop.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/PosixFileSystem.h"

namespace km::platform {
namespace {

// Hotkeys and key synthesis live on the input thread; the user-interface thread reaches them
// through these, each call carried out there before it returns.
class InputThreadHotkeys final : public HotkeyService {
  public:
    explicit InputThreadHotkeys(gtk::XInputThread& thread) : thread_(thread) {}
    HotkeyId registerHotkey(NativeHandle owner, NativeHandle receiver, ModifierSet modifiers,
                            HotkeyValue key) override {
        HotkeyId id = kNoHotkeyId;
        thread_.runAndWait(
            [&] { id = thread_.hotkeys().registerHotkey(owner, receiver, modifiers, key); });
        return id;
    }
    void unregisterHotkey(NativeHandle owner, HotkeyId id) override {
        thread_.runAndWait([&] { thread_.hotkeys().unregisterHotkey(owner, id); });
    }

  private:
    gtk::XInputThread& thread_;
};

class InputThreadKeys final : public KeySynthesizer {
  public:
    explicit InputThreadKeys(gtk::XInputThread& thread) : thread_(thread) {}
    bool sendKeys(std::span<const HotkeyValue> keys) override {
        bool sent = false;
        thread_.runAndWait([&] { sent = thread_.keys().sendKeys(keys); });
        return sent;
    }

  private:
    gtk::XInputThread& thread_;
};

// A press found on the input thread becomes the receiver's event on the user-interface thread.
struct HotkeyPress {
    gtk::GtkWindowSystem* windows;
    NativeHandle receiver;
    HotkeyId id;
};

void deliverToWindows(gtk::XInputThread& thread, gtk::GtkWindowSystem& windows) {
    thread.runAndWait([&] {
        thread.hotkeys().setSink([system = &windows](NativeHandle receiver, HotkeyId id) {
            g_main_context_invoke_full(
                nullptr, G_PRIORITY_HIGH,
                [](gpointer data) -> gboolean {
                    auto* press = static_cast<HotkeyPress*>(data);
                    press->windows->deliverHotkey(press->receiver, press->id);
                    return G_SOURCE_REMOVE;
                },
                new HotkeyPress{system, receiver, id},
                [](gpointer data) { delete static_cast<HotkeyPress*>(data); });
        });
    });
}

// The timed steps of the user-interface thread run in its GLib main loop.
guint attachScheduler(gtk::TimerfdScheduler& scheduler) {
    if (scheduler.fd() < 0) return 0;
    return g_unix_fd_add(
        scheduler.fd(), G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
            static_cast<gtk::TimerfdScheduler*>(data)->runDue();
            return G_SOURCE_CONTINUE;
        },
        &scheduler);
}

// "--game-page URL" (or "--game-page=URL") points the game pane at another page.
void applyGamePageOption(const ProgramStart& start) {
    if (start.gamePage == nullptr) return;
    for (int index = 1; index < start.argc; ++index) {
        const char* argument = start.argv[index];
        constexpr char kOption[] = "--game-page";
        const std::size_t length = sizeof kOption - 1;
        if (std::strncmp(argument, kOption, length) != 0) continue;
        const char* address = nullptr;
        if (argument[length] == '=') address = argument + length + 1;
        if (argument[length] == '\0' && index + 1 < start.argc) address = start.argv[index + 1];
        if (address != nullptr) gtk::redirectWebPaneAddress(start.gamePage, address);
    }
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
    applyGamePageOption(start);
    auto input = gtk::XInputThread::start();
    if (!input) {
        g_printerr("keymapper: the input thread could not open the X display\n");
        return 1;
    }
    int result = 0;
    {
        PosixFileSystem files;
        IconvGbkCodec codec;
        IniFileStore ini(files, codec);
        gtk::TimerfdScheduler scheduler;
        const guint schedulerSource = attachScheduler(scheduler);
        InputThreadHotkeys hotkeys(*input);
        InputThreadKeys keys(*input);
        gtk::GtkWindowSystem windows;
        deliverToWindows(*input, windows);
        gtk::GtkDesktop desktop;
        Platform platform{hotkeys, keys, scheduler, files, ini, windows, desktop};
        result = program(platform);
        input->runAndWait([&] { input->hotkeys().unregisterAll(); });
        if (schedulerSource != 0) g_source_remove(schedulerSource);
    }
    input.reset();
    return result;
}

}  // namespace km::platform
