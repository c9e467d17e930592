#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

namespace km::gtk::testing {

// Runs the GTK main loop until `done` holds or the time is up; returns whether it held.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
// Runs the main loop for a while, for what must not happen.
void pumpFor(std::chrono::milliseconds span);

// A top-level window at a known place on the screen (there is no window manager to move it).
GtkWidget* testWindow(int left, int top, int width, int height);

// Gives F13 to F24 keycodes when the display has none for them (Xvfb), as real keyboards do.
void mapHighFunctionKeys();

// Real input through the X server, as a user's would arrive.
void clickAt(int screenX, int screenY);
void typeKeys(const std::string& xdotoolKeys);
// Whether a window manager that tells the frames it adds runs on the display.
bool windowManagerFramesWindows();

// Gives an X window the keyboard focus (there is no window manager to give it on a click).
void focusWindow(GtkWidget* toplevel);

// A mapped window of another X client, which takes the keyboard focus when asked.
class OtherClientWindow {
  public:
    OtherClientWindow();
    ~OtherClientWindow();
    OtherClientWindow(const OtherClientWindow&) = delete;
    OtherClientWindow& operator=(const OtherClientWindow&) = delete;
    void takeFocus();

  private:
    void* display_;
    unsigned long window_ = 0;
};

// A folder of its own for one test, removed with it.
class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

  private:
    std::string path_;
};

}  // namespace km::gtk::testing
