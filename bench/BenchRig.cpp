#include "bench/BenchRig.h"

#include "engine/BindingSlots.h"
#include "engine/RemapTables.h"

namespace km::bench {
namespace {

platform::WindowSpec windowWith(const char* name, std::vector<const char*> unitNames) {
    platform::WindowSpec spec;
    spec.name = name;
    for (const char* unitName : unitNames) {
        platform::UnitSpec unit;
        unit.name = unitName;
        spec.units.push_back(unit);
    }
    return spec;
}

}  // namespace

RecordingKeys::RecordingKeys(std::function<platform::MonotonicTime()> clock,
                             platform::KeySynthesizer& next)
    : clock_(std::move(clock)), next_(next) {
    calls_.reserve(64);
    returns_.reserve(64);
}

bool RecordingKeys::sendKeys(std::span<const HotkeyValue> keys) {
    calls_.push_back(clock_());
    const bool sent = next_.sendKeys(keys);
    returns_.push_back(clock_());
    return sent;
}

void RecordingKeys::clear() {
    calls_.clear();
    returns_.clear();
}

platform::TimerId CountingScheduler::callAt(platform::MonotonicTime when,
                                            std::function<void()> task) {
    auto id = std::make_shared<platform::TimerId>(0);
    *id = next_.callAt(when, [this, id, task = std::move(task)] {
        pending_.erase(*id);
        task();
    });
    pending_.insert(*id);
    return *id;
}

void CountingScheduler::cancel(platform::TimerId id) {
    pending_.erase(id);
    next_.cancel(id);
}

InlineInput::InlineInput(platform::KeySynthesizer& keys, platform::Scheduler& scheduler)
    : InputThreadCore(platform::LendingRules{}), keys_(keys), scheduler_(scheduler) {}

InlineInput::~InlineInput() {
    shutDown();
}

void InlineInput::press(HotkeyValue key) {
    keyDown(key, platform::kNoModifiers);
    keyUp(key);
}

// The system never hands our keys back, so what was lent for them is taken back at once.
platform::SentKeys InlineInput::sendToSystem(std::span<const HotkeyValue> keys) {
    return {.allSent = keys_.sendKeys(keys), .keyUpsComeBack = false};
}

RemapRig::RemapRig(const platform::TextCodec& codec, platform::KeySynthesizer& keys,
                   platform::Scheduler& scheduler)
    : scheduler_(scheduler),
      input_(keys, scheduler_),
      ini_(files_, codec),
      window_(windows_.create(windowWith("主窗口", {"标签1", chrome::kStartButton,
                                                    chrome::kStopButton, chrome::kStatusBar}),
                              nullptr)) {
    engine::Bindings bindings{};
    for (std::size_t i = 0; i < bindings.size(); ++i)
        bindings[i] = 0x41 + static_cast<HotkeyValue>(i);
    engine::saveBindings(files_, ini_, bindings);
    remap_ =
        std::make_unique<chrome::RemapMode>(engine::RemapServices{input_, files_, ini_}, *window_,
                                            chrome::Edition{"Vantorel V2.1版", true});
    remap_->start();
}

MacroRig::MacroRig(platform::KeySynthesizer& keys, platform::Scheduler& scheduler,
                   std::string delay)
    : scheduler_(scheduler),
      input_(keys, scheduler_),
      window_(windows_.create(
          windowWith("按键增强", {enhancement::kRunButton, enhancement::kStopMacrosButton}),
          nullptr)) {
    for (int s = 1; s <= enhancement::kStepsPerMacro; ++s) settings_.step(1, s) = 0x40 + s;
    settings_.delayText = std::move(delay);
    playback_ = std::make_unique<enhancement::KeyEnhancement>(input_, *window_, source_);
    playback_->startMacros();
}

}  // namespace km::bench
