#pragma once

#include <memory>

#include "platform/Platform.h"

namespace km::settings_window {

inline constexpr char kKeySettingsWindowName[] = "settings.keys";
inline constexpr char kKeySettingsCaption[] = "自定义键设置";
inline constexpr char kSaveButton[] = "按钮1";

inline constexpr char kSavedText[] = "保存设置成功！";
inline constexpr char kSavedTitle[] = "成功提示";
inline constexpr char kSaveFailedTitle[] = "保存失败";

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
    platform::Window* window() const { return isOpen() ? window_.get() : nullptr; }

  private:
    void create();
    void fillBoxes();
    void save();

    platform::Platform& platform_;
    const platform::Window* owner_;
    // A destroyed window is kept until the next opening or the end of this object: it is
    // destroyed from inside its own click handler, which must not free it.
    std::unique_ptr<platform::Window> window_;
};

}  // namespace km::settings_window
