#include "enhancement/MacroPlayback.h"

#include <algorithm>

#include "platform/Conversions.h"

namespace km::enhancement {

namespace {

// The steps of one playback. It keeps its own macro number and position, and reads each step
// and the delay only when that step goes out, so edits made meanwhile count from the next step.
class MacroSteps final : public engine::StepSource {
  public:
    MacroSteps(const MacroSource& source, int macro) : source_(source), macro_(macro) {}
    std::optional<engine::KeyStep> next() override {
        if (step_ > kStepsPerMacro) return std::nullopt;
        const HotkeyValue key = source_.step(macro_, step_++);
        return engine::KeyStep::tap(key, delayOf(source_.delayText()));
    }

  private:
    const MacroSource& source_;
    int macro_;
    int step_ = 1;
};

}  // namespace

std::chrono::milliseconds delayOf(std::string_view delayText) {
    return std::chrono::milliseconds{std::max(0, truncateToInt(textToNumber(delayText)))};
}

KeyEnhancement::KeyEnhancement(platform::HotkeyService& hotkeys, platform::KeySynthesizer& keys,
                               platform::Scheduler& scheduler, platform::Window& window,
                               const MacroSource& source)
    : hotkeys_(hotkeys), window_(window), source_(source), player_(keys, scheduler) {}

void KeyEnhancement::startMacros() {
    // Started twice, the first registrations would hold their keys until the program ends.
    if (registered_) stopMacros();
    const NativeHandle owner = window_.handle();
    const NativeHandle receiver = window_.unitHandle(kMacroHotkeyReceiver);
    for (int m = 1; m <= kMacroCount; ++m) {
        macroHotkeyIds_[static_cast<std::size_t>(m - 1)] =
            hotkeys_.registerHotkey(owner, receiver, platform::kNoModifiers, source_.trigger(m));
    }
    registered_ = true;
    window_.setEnabled(kRunButton, false);
    window_.setEnabled(kStopMacrosButton, true);
}

KeyEnhancement::~KeyEnhancement() {
    if (registered_) unregisterMacros();
}

void KeyEnhancement::unregisterMacros() {
    const NativeHandle owner = window_.handle();
    for (HotkeyId id : macroHotkeyIds_) hotkeys_.unregisterHotkey(owner, id);
    registered_ = false;
}

void KeyEnhancement::stopMacros() {
    unregisterMacros();
    window_.setEnabled(kRunButton, true);
    window_.setEnabled(kStopMacrosButton, false);
}

void KeyEnhancement::onMacroHotkey(HotkeyId id) {
    // A press queued before the macros were stopped must not play any more.
    if (!registered_ || id == kNoHotkeyId) return;
    for (int m = 1; m <= kMacroCount; ++m) {
        if (macroHotkeyIds_[static_cast<std::size_t>(m - 1)] == id) playMacro(m);
    }
}

void KeyEnhancement::playMacro(int m) {
    player_.play(std::make_unique<MacroSteps>(source_, m));
}

}  // namespace km::enhancement
