#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "enhancement/EnhancementSettings.h"
#include "enhancement/MacroPlayback.h"
#include "platform/Platform.h"

namespace km::enhancement {

inline constexpr char kKeyEnhancementWindowName[] = "enhancement.window";
inline constexpr char kKeyEnhancementCaption[] = "一键等于多键";

// Units the handlers address; 按钮3, 按钮4 and 标签1 are those of MacroPlayback.h.
inline constexpr char kSaveConfigButton[] = "按钮1";
inline constexpr char kLoadConfigButton[] = "按钮2";
inline constexpr char kCloseWindowButton[] = "按钮5";
inline constexpr char kDelayBox[] = "延迟";

inline constexpr int kWindowOpacity = 225;
inline constexpr int kThemedLookVariant = 2;

inline constexpr char kConfigSavedText[] = "保存配置成功！";
inline constexpr char kConfigSavedTitle[] = "提示";
inline constexpr char kConfigSaveFailedTitle[] = "保存失败";

inline constexpr char kIndicatorOn[] = "ON";
inline constexpr char kIndicatorOff[] = "OFF";

// The window's 117 units as the designer lists them.
const platform::WindowSpec& keyEnhancementWindowSpec();

// The key enhancement window ("一键等于多键"): its boxes are the one copy of the macros while
// the program runs; it saves and loads mykey.ini and starts and stops the macros.
class KeyEnhancementWindow {
  public:
    // `setIndicator` writes the main window's key enhancement indicator ("ON" / "OFF").
    // `options` tell the macro triggers when to step aside (typing, another program in front);
    // `plans` is told on the input thread of each playback as it starts.
    KeyEnhancementWindow(platform::Platform& platform, const platform::Window* owner,
                         std::function<void(std::string_view)> setIndicator,
                         engine::PressOptions options = {}, engine::PlanListener plans = nullptr);
    ~KeyEnhancementWindow();
    KeyEnhancementWindow(const KeyEnhancementWindow&) = delete;
    KeyEnhancementWindow& operator=(const KeyEnhancementWindow&) = delete;

    // Start-up: created hidden, themed look 2, opacity 225, at the screen's bottom right corner.
    void createHidden();
    // Shows it where it stands with what it holds and writes "ON". The caller stops remap mode.
    void open();
    // At exit: goes with whatever it holds; nothing is saved.
    void destroy();
    // The first thing of every way out: no step of a macro goes out any more.
    void endPlayback();

    platform::Window* window() const { return window_.get(); }
    KeyEnhancement* playback() const { return playback_.get(); }

  private:
    class BoxesSource;
    void bindHandlers();
    void moveToBottomRight();
    EnhancementSettings readBoxes() const;
    void writeBoxes(const EnhancementSettings& settings);
    void indicate(std::string_view text);
    void save();
    void load();
    void close();

    platform::Platform& platform_;
    const platform::Window* owner_;
    std::function<void(std::string_view)> setIndicator_;
    engine::PressOptions options_;
    engine::PlanListener plans_;
    // Declared in the order of need: playback reads the boxes through the source, and the
    // source reads the window, so they are released in reverse.
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<BoxesSource> source_;
    std::unique_ptr<KeyEnhancement> playback_;
};

}  // namespace km::enhancement
