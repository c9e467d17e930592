#pragma once

#include <set>
#include <vector>

#include "platform/Window.h"

namespace km::gtk {

class GtkTableWindow;

// Makes the GTK windows and runs the GLib main loop of the user-interface thread. The end of
// the session reaches a Linux program as SIGTERM (the session manager, systemd at shutdown) or
// SIGHUP (its terminal closed): each live window then raises SessionEnding, as Windows programs
// hear of the end of the session, and the loops end, so the program returns and lets go of
// every key and grab on its way out.
class GtkWindowSystem final : public platform::WindowSystem {
  public:
    GtkWindowSystem();
    ~GtkWindowSystem() override;

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override;
    void quit() override;

    // The number that makes a window's widget names its own while it lives: the smallest one no
    // live window holds. GTK keeps every widget name it has seen for good, so a window opened
    // again takes the names it had instead of new ones.
    int takeSerial();
    void releaseSerial(int serial) { serialsInUse_.erase(serial); }
    void add(GtkTableWindow* window) { windows_.push_back(window); }
    void remove(GtkTableWindow* window);
    // A window of ours gained or lost the active state: each window hears whether any of ours
    // is active, once the focus events of the moment have been handled (between one of ours
    // losing it and another gaining it, none is).
    void activationMayHaveChanged();

    // What the session's end does (SIGTERM and SIGHUP call it).
    void endSession();
    // After it, a window that start-up or a handler still shows modal does not wait: the
    // program is on its way out.
    bool sessionEnded() const { return sessionEnded_; }

  private:
    std::vector<GtkTableWindow*> windows_;
    std::vector<unsigned> signalSources_;
    unsigned activationCheck_ = 0;  // an idle source, while one is due
    std::set<int> serialsInUse_;
    int runDepth_ = 0;
    bool quitRequested_ = false;
    bool sessionEnded_ = false;
};

}  // namespace km::gtk
