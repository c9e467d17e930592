#pragma once

#include <vector>

#include "platform/Window.h"

namespace km::gtk {

class GtkTableWindow;

// Makes the GTK windows and runs the GLib main loop of the user-interface thread. It keeps the
// live windows, so that a hotkey press, which names its receiver unit by native handle, reaches
// the window that holds it.
class GtkWindowSystem final : public platform::WindowSystem {
  public:
    GtkWindowSystem();
    ~GtkWindowSystem() override;

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override;
    void quit() override;

    // A press of a registered hotkey: raises HotkeyNotification at the receiver unit. Does
    // nothing when no live window holds that unit any more.
    void deliverHotkey(NativeHandle receiver, HotkeyId id);

    void add(GtkTableWindow* window) { windows_.push_back(window); }
    void remove(GtkTableWindow* window);
    int nextSerial() { return ++serial_; }

  private:
    std::vector<GtkTableWindow*> windows_;
    int serial_ = 0;
    int runDepth_ = 0;
    bool quitRequested_ = false;
};

}  // namespace km::gtk
