#pragma once

#include <memory>

#include "chrome/OnlyInGameWindowControl.h"
#include "chrome/RemapMode.h"
#include "chrome/TypingPauseControl.h"
#include "platform/Platform.h"
#include "settings_window/KeySettingsWindow.h"
#include "timeline/KeyTimelineWindow.h"

namespace km::classic {

inline constexpr char kFirstRunPrompt[] = "你还没有设置自定义按键，现在为你打开按键设置";
inline constexpr char kFirstRunTitle[] = "首次运行";

// The main window of keymapper-classic with what hangs on it: remap mode, the key settings
// window, the page commands, opacity and help. Built hidden; startUp() shows it.
class ClassicMainWindow {
  public:
    explicit ClassicMainWindow(platform::Platform& platform);
    // Destroys the window if it is still there, so its last handler runs while all it uses lives.
    ~ClassicMainWindow();
    ClassicMainWindow(const ClassicMainWindow&) = delete;
    ClassicMainWindow& operator=(const ClassicMainWindow&) = delete;

    // Opacity, show, then the first-run check; returns when the first-run window has closed.
    void startUp();

    platform::Window& window() { return *window_; }
    const chrome::RemapMode& remapMode() const { return remap_; }
    const chrome::TypingPauseControl& typingPause() const { return typingPause_; }
    const chrome::OnlyInGameWindowControl& onlyInGameWindow() const { return onlyInGameWindow_; }
    const settings_window::KeySettingsWindow& keySettings() const { return keySettings_; }
    const timeline::KeyTimelineWindow& keyTimeline() const { return timeline_; }

  private:
    void bindHandlers();
    void bindCommand(const char* menuItem, const char* button,
                     void (ClassicMainWindow::*handler)());
    void runFirstRunCheck();

    void startRemap();
    void stopRemap();
    void exit();
    void openKeySettings();
    void openKeyTimeline();
    void loadMakerGamePage();
    void loadOfficialSite();
    void raiseOpacity();
    void lowerOpacity();
    void showHelp();
    void openMakerSite();
    void onDestroying();
    void onSessionEnding();

    platform::Platform& platform_;
    std::unique_ptr<platform::Window> window_;
    engine::SharedPauseFlag pauseFlag_;
    engine::SharedPauseFlag onlyInOurWindowsFlag_;
    timeline::KeyTimelineWindow timeline_;  // before remap mode, which tells it what it starts
    chrome::RemapMode remap_;
    chrome::TypingPauseControl typingPause_;
    chrome::OnlyInGameWindowControl onlyInGameWindow_;
    settings_window::KeySettingsWindow keySettings_;
    // Set when the session ends: the process is about to go, and no browser may start then.
    bool sessionEnding_ = false;
};

}  // namespace km::classic
