#pragma once

#include <functional>
#include <string>

#include "chrome/OptionMenuItem.h"
#include "engine/TypingPause.h"
#include "platform/Window.h"

namespace km::chrome {

// The option "pause remapping while typing" on its checkable menu item, and the text-field
// focus of the game pane, turned into the pause flag that the input thread reads. Lives on the
// user-interface thread, where the pane's focus changes arrive; it binds the item's command and
// the pane's TextFieldFocus of the main window. Only the game pane counts: the other panes, and
// other programs, never pause anything.
class TypingPauseControl {
  public:
    // `showPaused` hears each change of the pause, for the status bar.
    TypingPauseControl(TypingPauseServices services, platform::Window& mainWindow,
                       std::string gamePane, engine::SharedPauseFlag flag,
                       std::function<void(bool paused)> showPaused);

    // Reads the option from KeySetting.hh again, where the other program may have changed it,
    // and shows it on the menu item.
    void loadOption();
    // The menu command: the other state saved, then shown. A failed save is shown as every
    // failed save is, and the option stays as it was.
    void toggleOption();

    bool optionOn() const { return option_.on(); }
    bool paused() const { return option_.on() && typing_; }

  private:
    void update();

    engine::SharedPauseFlag flag_;
    std::function<void(bool)> showPaused_;
    bool typing_ = false;
    bool shownPaused_ = false;
    OptionMenuItem option_;  // last: loading it updates what the members above show
};

}  // namespace km::chrome
