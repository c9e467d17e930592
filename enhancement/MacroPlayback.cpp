#include "enhancement/MacroPlayback.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/Conversions.h"

namespace km::enhancement {

// The input thread's side: the registration identifiers, the latest copy of the boxes, and the
// player of the running playbacks.
class KeyEnhancement::Presses final : public engine::PausablePresses {
  public:
    Presses(platform::InputServices input, engine::PressOptions options, engine::PlanListener plans)
        : PausablePresses(std::move(options)),
          plans_(std::move(plans)),
          player_(input.keys, input.scheduler) {}
    void onPress(HotkeyId id) override { onMacroHotkey(id); }
    // The rest of a macro would reach the program now in front.
    void onForegroundLost() override { player_.cancelAll(); }

    // Every macro whose stored identifier matches plays, in macro order; the scan does not stop
    // at a match.
    void onMacroHotkey(HotkeyId id) {
        if (id == kNoHotkeyId) return;
        for (int m = 1; m <= kMacroCount; ++m) {
            if (macroHotkeyIds_[static_cast<std::size_t>(m - 1)] == id) play(m);
        }
    }
    void hold(std::span<const HotkeyId> ids) {
        for (std::size_t i = 0; i < macroHotkeyIds_.size(); ++i)
            macroHotkeyIds_[i] = i < ids.size() ? ids[i] : kNoHotkeyId;
    }
    void hold(const MacroCopy& macros) { macros_ = macros; }
    void play(int m);

  private:
    std::array<HotkeyId, kMacroCount> macroHotkeyIds_{};
    MacroCopy macros_;
    const engine::PlanListener plans_;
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

// The plan is what the copy holds as the playback starts; an edit handed over meanwhile changes
// the steps that follow it, not the plan.
void KeyEnhancement::Presses::play(int m) {
    if (plans_) {
        std::array<engine::KeyStep, kStepsPerMacro> steps{};
        for (int s = 1; s <= kStepsPerMacro; ++s)
            steps[static_cast<std::size_t>(s - 1)] =
                engine::KeyStep::tap(macros_.step(m, s), macros_.delay);
        plans_(engine::planOf(player_.now(), steps));
    }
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
                               const MacroSource& source, engine::PressOptions options,
                               engine::PlanListener plans)
    : window_(window),
      source_(source),
      holder_(std::make_unique<engine::HotkeyHolder<Presses>>(
          input,
          std::make_unique<Presses>(input.services(), std::move(options), std::move(plans)))) {}

KeyEnhancement::~KeyEnhancement() {
    end();
}

void KeyEnhancement::end() {
    holder_->end();
}

// The triggers and the boxes arrive in one hand-over, so the first press after this plays
// what the boxes hold now.
void KeyEnhancement::startMacros() {
    if (holder_->ended()) return;
    std::array<HotkeyValue, kMacroCount> triggers{};
    for (int m = 1; m <= kMacroCount; ++m)
        triggers[static_cast<std::size_t>(m - 1)] = source_.trigger(m);
    const auto& ids = holder_->hold(
        triggers,
        [macros = MacroCopy::of(source_)](Presses& presses, std::span<const HotkeyId> held) {
            presses.hold(macros);
            presses.hold(held);
        });
    for (std::size_t i = 0; i < macroHotkeyIds_.size() && i < ids.size(); ++i)
        macroHotkeyIds_[i] = ids[i];
    window_.setEnabled(kRunButton, false);
    window_.setEnabled(kStopMacrosButton, true);
}

void KeyEnhancement::stopMacros() {
    holder_->release();
    window_.setEnabled(kRunButton, true);
    window_.setEnabled(kStopMacrosButton, false);
}

void KeyEnhancement::playMacro(int m) {
    macrosChanged();
    holder_->post([m](Presses& presses) { presses.play(m); });
}

void KeyEnhancement::macrosChanged() {
    holder_->post([macros = MacroCopy::of(source_)](Presses& presses) { presses.hold(macros); });
}

}  // namespace km::enhancement
