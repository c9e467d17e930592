#pragma once

#include <memory>

#include "chrome/OnlyInGameWindowControl.h"
#include "chrome/RemapMode.h"
#include "chrome/TypingPauseControl.h"
#include "enhancement/KeyEnhancementWindow.h"
#include "platform/Platform.h"
#include "settings_window/KeySettingsWindow.h"
#include "timeline/KeyTimelineWindow.h"

namespace km::shell {

// The main window of keymapper with what hangs on it: remap mode, the key settings and key
// enhancement windows, the menus, the tray icon, opacity and help. Built hidden; startUp()
// lays it out and shows it.
class KeymapperMainWindow {
  public:
    explicit KeymapperMainWindow(platform::Platform& platform);
    // Destroys the window if it is still there, so its last handler runs while all it uses lives.
    ~KeymapperMainWindow();
    KeymapperMainWindow(const KeymapperMainWindow&) = delete;
    KeymapperMainWindow& operator=(const KeymapperMainWindow&) = delete;

    // Opacity, layout, show, the key enhancement window created hidden, then the help window;
    // returns when the user has closed the help window.
    void startUp();

    platform::Window& window() { return *window_; }
    const chrome::RemapMode& remapMode() const { return remap_; }
    const chrome::TypingPauseControl& typingPause() const { return typingPause_; }
    const chrome::OnlyInGameWindowControl& onlyInGameWindow() const { return onlyInGameWindow_; }
    const settings_window::KeySettingsWindow& keySettings() const { return keySettings_; }
    const enhancement::KeyEnhancementWindow& keyEnhancement() const { return enhancementWindow_; }
    const timeline::KeyTimelineWindow& keyTimeline() const { return timeline_; }

  private:
    void bindHandlers();
    void bindCommand(const char* menuItem, const char* button,
                     void (KeymapperMainWindow::*handler)());

    void startRemap();
    void stopRemap();
    void openKeySettings();
    void openKeyEnhancement();
    void openKeyTimeline();
    void reloadGamePage();
    void raiseOpacity();
    void lowerOpacity();
    void showHelp();
    void openMakerSite();
    void minimiseToTray();
    void onTray(std::int32_t kind);
    void showMainWindow();
    void popUpMainMenu();
    void minimise();
    void exit();
    void onDestroying();
    void onSessionEnding();

    platform::Platform& platform_;
    std::unique_ptr<platform::Window> window_;
    engine::SharedPauseFlag pauseFlag_;
    engine::SharedPauseFlag onlyInOurWindowsFlag_;
    // Before the two that tell it what they start.
    timeline::KeyTimelineWindow timeline_;
    chrome::RemapMode remap_;
    chrome::TypingPauseControl typingPause_;
    chrome::OnlyInGameWindowControl onlyInGameWindow_;
    settings_window::KeySettingsWindow keySettings_;
    enhancement::KeyEnhancementWindow enhancementWindow_;
    // Set when the session ends: the process is about to go, and no browser may start then.
    bool sessionEnding_ = false;
};

}  // namespace km::shell
