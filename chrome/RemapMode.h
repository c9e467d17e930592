#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/RemapSession.h"
#include "platform/Window.h"

namespace km::chrome {

// Units of the main window that remap mode writes, the same in both editions.
inline constexpr char kStartButton[] = "启动改键";
inline constexpr char kStopButton[] = "停止改键";
inline constexpr char kStatusBar[] = "状态条1";
inline constexpr int kRemapStatusPart = 1;

inline constexpr char kRemapOnText[] = "正在进行改键";
inline constexpr char kRemapOffText[] = "已经取消改键";
inline constexpr char kRemapWaitingText[] = "等待改键中...";
// Remap mode is on, but some bound keys are held by another program and do nothing.
inline constexpr char kRemapKeysTakenText[] = "按键被占用";
inline constexpr char kKeysTakenTitle[] = "提示";

struct Edition {
    std::string captionText;    // "Vantorel V2.1版"
    bool hasStatusBar = false;  // the full program shows the remap state in 状态条1 too
};

// Remap mode: the fourteen trigger keys of KeySetting.hh registered as system-wide hotkeys, and
// each press answered with the game's keys on the input thread, from the copy of the tables
// that the last start handed over. This object lives on the user-interface thread: it reads the
// file, registers, hands over and shows the state, and is never between a press and its keys.
class RemapMode {
  public:
    RemapMode(engine::RemapServices services, platform::Window& mainWindow, Edition edition);
    ~RemapMode();
    RemapMode(const RemapMode&) = delete;
    RemapMode& operator=(const RemapMode&) = delete;

    // Reads all 26 slots afresh, registers the trigger keys and shows the on state. Started
    // again while on, it first releases the earlier registrations, which would otherwise hold
    // those keys system-wide until the program ends.
    void start();
    // Hotkey release, then the off state on the buttons and the status bar.
    void stop();
    // Unregisters the fourteen hotkeys and sets the caption. A sequence under way plays on.
    void releaseHotkeys();
    // Every way out, before the window goes: the hotkeys released and every step still to come
    // cancelled, so that no key reaches the window that gets the focus next. Once is enough: a
    // second call, before a new start, does nothing.
    void end();
    // Whether the trigger keys step aside for typing now, shown while remap mode is on: in the
    // status bar, or after the remap text of the caption in an edition without one.
    void showTypingPause(bool paused);
    // Whether the trigger keys step aside because another program is in front (the option is
    // on), shown in the status bar while remap mode is on; the caption stays as it is.
    void showInBackground(bool inBackground);

    const engine::RemapTables& tables() const { return session_.tables(); }
    // The bound trigger keys that the last start could not hold, in table order, each once: a
    // key that another program holds. Remap mode is on with the other keys.
    const std::vector<HotkeyValue>& keysTakenElsewhere() const {
        return session_.keysTakenElsewhere();
    }
    // The message for those keys, once: nothing when there are none, or when the player was
    // told of the same keys at an earlier start.
    std::optional<std::string> takenKeysNotice() { return session_.takenKeysNotice(); }

  private:
    void showState(const char* stateText, bool on);
    const char* onText() const;
    const char* statusOnText() const;

    engine::RemapSession session_;
    platform::Window& window_;
    Edition edition_;
    bool typingPaused_ = false;
    bool inBackground_ = false;
    bool ended_ = false;
};

}  // namespace km::chrome
