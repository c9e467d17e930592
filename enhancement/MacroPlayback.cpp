#include "enhancement/MacroPlayback.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Conversions.h"

namespace km::enhancement {

// The input thread's side: the registration identifiers, the latest copy of the boxes, and the
// player of the running playbacks.
class KeyEnhancement::Presses final : public platform::PressHandler {
  public:
    Presses(platform::InputServices input, engine::SharedPauseFlag pause)
        : pause_(std::move(pause)), player_(input.keys, input.scheduler) {}
    bool passes(HotkeyId) const override { return pause_ && pause_->isSet(); }

    // Every macro whose identifier matches plays, in macro order. A press of a key registered
    // after the last identifiers came is answered when the next ones, already on their way,
    // land: the key was taken, and must not be lost.
    void onPress(HotkeyId id) override {
        if (id == kNoHotkeyId) return;
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) {
            early_.push_back(id);
            return;
        }
        playAll(id);
    }
    void hold(const std::array<HotkeyId, kMacroCount>& ids) {
        ids_ = ids;
        for (HotkeyId id : std::exchange(early_, {})) playAll(id);
    }
    void hold(const MacroCopy& macros) { macros_ = macros; }
    void play(int m);
    const MacroCopy& macros() const { return macros_; }

  private:
    void playAll(HotkeyId id) {
        for (int m = 1; m <= kMacroCount; ++m) {
            if (ids_[static_cast<std::size_t>(m - 1)] == id) play(m);
        }
    }

    const engine::SharedPauseFlag pause_;
    std::array<HotkeyId, kMacroCount> ids_{};
    std::vector<HotkeyId> early_;
    MacroCopy macros_;
    engine::SequencePlayer player_;  // last: its pending steps read the members above
};

namespace {

// The steps of one playback. It keeps its own macro number and position, and takes each step
// and the delay from the latest copy only when that step goes out, so edits handed over
// meanwhile count from the next step.
class MacroSteps final : public engine::StepSource {
  public:
    MacroSteps(const MacroCopy& macros, int macro) : macros_(macros), macro_(macro) {}
    std::optional<engine::KeyStep> next() override {
        if (step_ > kStepsPerMacro) return std::nullopt;
        return engine::KeyStep::tap(macros_.step(macro_, step_++), macros_.delay);
    }

  private:
    const MacroCopy& macros_;
    int macro_;
    int step_ = 1;
};

}  // namespace

void KeyEnhancement::Presses::play(int m) {
    player_.play(std::make_unique<MacroSteps>(macros_, m));
}

std::chrono::milliseconds delayOf(std::string_view delayText) {
    return std::chrono::milliseconds{std::max(0, truncateToInt(textToNumber(delayText)))};
}

MacroCopy MacroCopy::of(const MacroSource& source) {
    MacroCopy copy;
    for (int m = 1; m <= kMacroCount; ++m) {
        for (int s = 1; s <= kStepsPerMacro; ++s)
            copy.steps[static_cast<std::size_t>(stepNumber(m, s) - 1)] = source.step(m, s);
    }
    copy.delay = delayOf(source.delayText());
    return copy;
}

KeyEnhancement::KeyEnhancement(platform::InputThread& input, platform::Window& window,
                               const MacroSource& source, engine::SharedPauseFlag pause)
    : input_(input), window_(window), source_(source) {
    auto presses = std::make_unique<Presses>(input_.services(), std::move(pause));
    presses_ = presses.get();
    handler_ = input_.attach(std::move(presses));
}

KeyEnhancement::~KeyEnhancement() {
    end();
}

void KeyEnhancement::end() {
    if (handler_ == platform::kNoHandler) return;
    if (registered_) unregisterMacros();
    input_.detach(handler_);
    handler_ = platform::kNoHandler;
    presses_ = nullptr;
}

void KeyEnhancement::startMacros() {
    if (handler_ == platform::kNoHandler) return;
    // Started twice, the first registrations would hold their keys until the program ends.
    if (registered_) stopMacros();
    macrosChanged();
    for (int m = 1; m <= kMacroCount; ++m) {
        macroHotkeyIds_[static_cast<std::size_t>(m - 1)] =
            input_.registerHotkey(handler_, platform::kNoModifiers, source_.trigger(m));
    }
    registered_ = true;
    input_.post([presses = presses_, ids = macroHotkeyIds_] { presses->hold(ids); });
    window_.setEnabled(kRunButton, false);
    window_.setEnabled(kStopMacrosButton, true);
}

void KeyEnhancement::unregisterMacros() {
    for (HotkeyId id : macroHotkeyIds_) input_.unregisterHotkey(handler_, id);
    registered_ = false;
}

void KeyEnhancement::stopMacros() {
    unregisterMacros();
    window_.setEnabled(kRunButton, true);
    window_.setEnabled(kStopMacrosButton, false);
}

void KeyEnhancement::playMacro(int m) {
    if (handler_ == platform::kNoHandler) return;
    macrosChanged();
    input_.post([presses = presses_, m] { presses->play(m); });
}

void KeyEnhancement::macrosChanged() {
    if (handler_ == platform::kNoHandler) return;
    input_.post([presses = presses_, macros = MacroCopy::of(source_)] { presses->hold(macros); });
}

}  // namespace km::enhancement
