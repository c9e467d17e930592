#pragma once

#include <functional>

#include "chrome/OptionMenuItem.h"
#include "engine/OnlyInGameWindow.h"

namespace km::chrome {

// The option "remap only in this program's window" on its checkable menu item, turned into the
// flag that the input thread reads, and whether another program is in front, for the status
// bar. Lives on the user-interface thread; it binds the item's command and the main window's
// ProgramActivation. The input thread asks the system itself which window is in front; what the
// window hears here only tells the player.
class OnlyInGameWindowControl {
  public:
    // `showInBackground` hears each change of "the option is on and another program is in
    // front".
    OnlyInGameWindowControl(TypingPauseServices services, platform::Window& mainWindow,
                            engine::SharedPauseFlag flag,
                            std::function<void(bool inBackground)> showInBackground);

    // Reads the option from KeySetting.hh again, where the other program may have changed it,
    // and shows it on the menu item.
    void loadOption();
    // The menu command: the other state saved, then shown. A failed save is shown as every
    // failed save is, and the option stays as it was.
    void toggleOption();

    bool optionOn() const { return option_.on(); }
    bool inBackground() const { return option_.on() && !ourWindowActive_; }

  private:
    void update();

    engine::SharedPauseFlag flag_;
    std::function<void(bool)> showInBackground_;
    bool ourWindowActive_ = true;  // the program starts in front
    bool shownInBackground_ = false;
    OptionMenuItem option_;  // last: loading it updates what the members above show
};

}  // namespace km::chrome
