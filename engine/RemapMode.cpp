#include "engine/RemapMode.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/BindingSlots.h"
#include "engine/HotkeyTranslation.h"
#include "engine/SequencePlayer.h"

namespace km::engine {

namespace {
constexpr char kCaptionSeparator[] = "    ";
}

// The input thread's side: a copy of the tables and the player of their actions.
class RemapMode::Presses final : public platform::PressHandler {
  public:
    Presses(platform::InputServices input, SharedPauseFlag pause)
        : pause_(std::move(pause)), player_(input.keys, input.scheduler) {}
    // A press of a key registered after the last copy came is answered when the next one,
    // already on its way, lands: the key was taken, and must not be lost.
    void onPress(HotkeyId id) override {
        if (knows(id)) {
            translateHotkey(id, tables_, player_);
        } else if (id != kNoHotkeyId) {
            early_.push_back(id);
        }
    }
    bool passes(HotkeyId) const override { return pause_ && pause_->isSet(); }
    void hold(const RemapTables& tables) {
        tables_ = tables;
        for (HotkeyId id : std::exchange(early_, {}))
            if (knows(id)) translateHotkey(id, tables_, player_);
    }

  private:
    bool knows(HotkeyId id) const {
        return std::any_of(tables_.triggers.begin(), tables_.triggers.end(),
                           [id](const TriggerEntry& entry) { return entry.id == id; });
    }

    const SharedPauseFlag pause_;
    RemapTables tables_;
    std::vector<HotkeyId> early_;
    SequencePlayer player_;
};

RemapMode::RemapMode(RemapServices services, platform::Window& mainWindow, Edition edition)
    : services_(services), window_(mainWindow), edition_(std::move(edition)) {
    attachPresses();
}

RemapMode::~RemapMode() {
    if (handler_ != platform::kNoHandler) services_.input.detach(handler_);
}

void RemapMode::attachPresses() {
    auto presses = std::make_unique<Presses>(services_.input.services(), services_.pause);
    presses_ = presses.get();
    handler_ = services_.input.attach(std::move(presses));
}

void RemapMode::start() {
    if (registered_) releaseHotkeys();
    if (handler_ == platform::kNoHandler) attachPresses();
    // One read of the file for all 26 slots.
    const Bindings slots = loadBindings(services_.files, services_.ini);
    const auto slotValue = [&slots](int slot) { return slots[static_cast<std::size_t>(slot - 1)]; };
    for (std::size_t i = 0; i < kTriggerSlots.size(); ++i)
        tables_.triggers[i].key = slotValue(kTriggerSlots[i]);
    for (auto& entry : tables_.triggers) {
        entry.id = services_.input.registerHotkey(handler_, platform::kNoModifiers, entry.key);
    }
    registered_ = true;
    for (std::size_t i = 0; i < kGameKeySlots.size(); ++i)
        tables_.gameKeys[i] = slotValue(kGameKeySlots[i]);
    // A press that arrives before this copy lands carries an identifier the old copy lacks; it
    // waits for this copy, and never plays the old copy's keys.
    services_.input.post([presses = presses_, tables = tables_] { presses->hold(tables); });
    showState(kRemapOnText, true);
    if (typingPaused_) showTypingPause(true);
}

void RemapMode::stop() {
    releaseHotkeys();
    window_.setEnabled(kStartButton, true);
    window_.setEnabled(kStopButton, false);
    if (edition_.hasStatusBar) window_.setStatusText(kStatusBar, kRemapStatusPart, kRemapOffText);
}

void RemapMode::releaseHotkeys() {
    for (const auto& entry : tables_.triggers) services_.input.unregisterHotkey(handler_, entry.id);
    registered_ = false;
    window_.setCaption(std::string(kRemapOffText) + kCaptionSeparator + edition_.captionText);
}

void RemapMode::end() {
    if (handler_ == platform::kNoHandler) return;
    releaseHotkeys();
    services_.input.detach(handler_);
    handler_ = platform::kNoHandler;
    presses_ = nullptr;
}

void RemapMode::showTypingPause(bool paused) {
    typingPaused_ = paused;
    if (!registered_) return;
    if (edition_.hasStatusBar) {
        window_.setStatusText(kStatusBar, kRemapStatusPart,
                              paused ? kTypingPausedText : kRemapOnText);
    } else {
        // Without a status bar the caption is the only place that shows the remap state.
        const std::string state =
            paused ? std::string(kRemapOnText) + "（" + kTypingPausedText + "）" : kRemapOnText;
        window_.setCaption(state + kCaptionSeparator + edition_.captionText);
    }
}

void RemapMode::showState(const char* stateText, bool on) {
    window_.setCaption(std::string(stateText) + kCaptionSeparator + edition_.captionText);
    window_.setEnabled(kStartButton, !on);
    window_.setEnabled(kStopButton, on);
    if (edition_.hasStatusBar) window_.setStatusText(kStatusBar, kRemapStatusPart, stateText);
}

}  // namespace km::engine
