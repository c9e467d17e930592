#pragma once

#include <memory>

#include "platform/Platform.h"

namespace km::settings_window {

// The window's units as the designer lists them: four groups, 26 hotkey boxes key1..key26,
// the save button 按钮1 and the hint.
const platform::WindowSpec& keySettingsWindowSpec();

// The key settings window: fills its 26 boxes from KeySetting.hh each time it opens, and its
// save button writes all 26 and closes it. A save that fails says so, names the file and keeps
// the window open with what the user typed.
class KeySettingsWindow {
public:
    KeySettingsWindow(platform::Platform& platform, const platform::Window* owner);
    ~KeySettingsWindow();
    KeySettingsWindow(const KeySettingsWindow&) = delete;
    KeySettingsWindow& operator=(const KeySettingsWindow&) = delete;

    // Opens it without waiting; when it is open already, it is shown again with what it holds.
    void open();
    // Opens it modally and returns when it has been closed (the classic first run).
    void openModal();
    bool isOpen() const;
    // The live window, for tests and for the caller's bookkeeping; nullptr when closed.
    platform::Window* window() const { return window_.get(); }

private:
    void create();
    void save();

    platform::Platform& platform_;
    const platform::Window* owner_;
    std::unique_ptr<platform::Window> window_;
};

}  // namespace km::settings_window
