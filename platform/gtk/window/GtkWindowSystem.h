#pragma once

#include "platform/Window.h"

namespace km::gtk {

// Makes the GTK windows and runs the GLib main loop of the user-interface thread.
class GtkWindowSystem final : public platform::WindowSystem {
  public:
    GtkWindowSystem();
    ~GtkWindowSystem() override;

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override;
    void quit() override;

    int nextSerial() { return ++serial_; }

  private:
    int serial_ = 0;
    int runDepth_ = 0;
    bool quitRequested_ = false;
};

}  // namespace km::gtk
