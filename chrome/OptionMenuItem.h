#pragma once

#include <functional>

#include "engine/TypingPause.h"
#include "platform/Desktop.h"
#include "platform/Window.h"

namespace km::chrome {

struct TypingPauseServices {
    const platform::FileSystem& files;
    platform::IniStore& ini;
    platform::Desktop& desktop;
};

// An on/off option of KeySetting.hh's [Options] on a checkable menu item of the main window:
// read from the file and shown, and saved by the item's command. A failed save is shown as
// every failed save is, and the option stays as it was.
class OptionMenuItem {
  public:
    // `changed` hears the option after each load and each saved change.
    OptionMenuItem(TypingPauseServices services, platform::Window& window, const char* menuItem,
                   const char* optionKey, std::function<void()> changed);

    // Reads the option from KeySetting.hh again, where the other program may have changed it,
    // and shows it on the item.
    void load();
    // The menu command: the other state saved, then shown.
    void toggle();
    bool on() const { return on_; }

  private:
    TypingPauseServices services_;
    platform::Window& window_;
    const char* menuItem_;
    const char* optionKey_;
    std::function<void()> changed_;
    bool on_ = false;
};

}  // namespace km::chrome
