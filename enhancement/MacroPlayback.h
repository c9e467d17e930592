#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/CombinationPlan.h"
#include "engine/HotkeyHolder.h"
#include "engine/SequencePlayer.h"
#include "engine/TypingPause.h"
#include "enhancement/EnhancementSettings.h"
#include "platform/InputThread.h"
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

// The macros as the input thread plays them: the step values and the wait after each step, copied
// from a MacroSource on the user-interface thread.
struct MacroCopy {
    std::array<HotkeyValue, kMacroCount * kStepsPerMacro> steps{};
    std::chrono::milliseconds delay{0};

    static MacroCopy of(const MacroSource& source);
    HotkeyValue step(int m, int s) const {
        return steps[static_cast<std::size_t>(stepNumber(m, s) - 1)];
    }
    friend bool operator==(const MacroCopy&, const MacroCopy&) = default;
};

// Units of the key enhancement window that playback uses.
inline constexpr char kRunButton[] = "按钮3";
inline constexpr char kStopMacrosButton[] = "按钮4";

// The five macro triggers as system-wide hotkeys, and playback of a macro's ten steps, a wait
// after each, when its trigger is pressed. Presses and playback run on the input thread, from a
// copy of the boxes handed over when the macros start and whenever the boxes change, so that an
// edit counts from the next step that goes out; this object lives on the user-interface
// thread, which only reads the boxes and hands them over.
class KeyEnhancement {
  public:
    // While the pause flag is set, the triggers reach the focused window unchanged; while the
    // other is set, they count only while a window of this program is in front. `plans` is told
    // on the input thread of each playback as it starts.
    KeyEnhancement(platform::InputThread& input, platform::Window& window,
                   const MacroSource& source, engine::PressOptions options = {},
                   engine::PlanListener plans = nullptr);
    // The macro hotkeys go with their window, as an operating system drops a destroyed
    // window's hotkeys; none is left registered behind it, and no step is sent after it.
    ~KeyEnhancement();
    KeyEnhancement(const KeyEnhancement&) = delete;
    KeyEnhancement& operator=(const KeyEnhancement&) = delete;

    void startMacros();
    void stopMacros();
    // A step or the delay changed: the next step that goes out takes the new values.
    void macrosChanged();
    // Plays macro m as its trigger would, with what the boxes hold now.
    void playMacro(int m);
    // The program's end: the macros stopped and every step still to come cancelled. Nothing
    // plays any more after it.
    void end();

    const std::array<HotkeyId, kMacroCount>& macroHotkeyIds() const { return macroHotkeyIds_; }

  private:
    class Presses;

    platform::Window& window_;
    const MacroSource& source_;
    std::array<HotkeyId, kMacroCount> macroHotkeyIds_{};
    std::unique_ptr<engine::HotkeyHolder<Presses>> holder_;
};

}  // namespace km::enhancement
