#pragma once

#include <array>
#include <string>

#include "engine/SequencePlayer.h"
#include "enhancement/EnhancementSettings.h"
#include "platform/Hotkeys.h"
#include "platform/Window.h"

namespace km::enhancement {

// Where playback reads the macros at the moment of use: the key enhancement window's boxes.
class MacroSource {
  public:
    virtual ~MacroSource() = default;
    virtual HotkeyValue trigger(int m) const = 0;
    virtual HotkeyValue step(int m, int s) const = 0;
    virtual std::string delayText() const = 0;
};

// A MacroSource over settings held in memory.
class SettingsMacroSource final : public MacroSource {
  public:
    explicit SettingsMacroSource(const EnhancementSettings& settings) : settings_(settings) {}
    HotkeyValue trigger(int m) const override { return settings_.macro(m).trigger; }
    HotkeyValue step(int m, int s) const override { return settings_.step(m, s); }
    std::string delayText() const override { return settings_.delayText; }

  private:
    const EnhancementSettings& settings_;
};

// The wait after a step: the delay text as a number, truncated; empty, negative or
// non-numeric text waits 0 ms.
std::chrono::milliseconds delayOf(std::string_view delayText);

// Units of the key enhancement window that playback uses.
inline constexpr char kRunButton[] = "按钮3";
inline constexpr char kStopMacrosButton[] = "按钮4";
inline constexpr char kMacroHotkeyReceiver[] = "标签1";

// The five macro triggers as system-wide hotkeys of the key enhancement window, and playback of
// a macro's ten steps, a wait after each, when its trigger is pressed.
class KeyEnhancement {
  public:
    KeyEnhancement(platform::HotkeyService& hotkeys, platform::KeySynthesizer& keys,
                   platform::Scheduler& scheduler, platform::Window& window,
                   const MacroSource& source);
    // The macro hotkeys go with their window, as an operating system drops a destroyed
    // window's hotkeys; none is left registered behind it.
    ~KeyEnhancement();
    KeyEnhancement(const KeyEnhancement&) = delete;
    KeyEnhancement& operator=(const KeyEnhancement&) = delete;

    void startMacros();
    void stopMacros();
    void onMacroHotkey(HotkeyId id);
    void playMacro(int m);

    const std::array<HotkeyId, kMacroCount>& macroHotkeyIds() const { return macroHotkeyIds_; }
    std::size_t runningPlaybacks() const { return player_.runningCount(); }

  private:
    void unregisterMacros();

    platform::HotkeyService& hotkeys_;
    platform::Window& window_;
    const MacroSource& source_;
    engine::SequencePlayer player_;
    std::array<HotkeyId, kMacroCount> macroHotkeyIds_{};
    bool registered_ = false;
};

}  // namespace km::enhancement
