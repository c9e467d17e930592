#include "engine/RemapMode.h"

#include "engine/BindingSlots.h"
#include "engine/HotkeyTranslation.h"

namespace km::engine {

namespace {
constexpr char kCaptionSeparator[] = "    ";
}

RemapMode::RemapMode(RemapServices services, platform::Window& mainWindow, Edition edition)
    : services_(services), window_(mainWindow), edition_(std::move(edition)) {}

void RemapMode::start() {
    if (registered_) releaseHotkeys();
    for (std::size_t i = 0; i < kTriggerSlots.size(); ++i) {
        tables_.triggers[i].key = readBinding(services_.files, services_.ini, kTriggerSlots[i]);
    }
    const NativeHandle owner = window_.handle();
    const NativeHandle receiver = window_.unitHandle(kHotkeyReceiver);
    for (auto& entry : tables_.triggers) {
        entry.id =
            services_.hotkeys.registerHotkey(owner, receiver, platform::kNoModifiers, entry.key);
    }
    registered_ = true;
    for (std::size_t i = 0; i < kGameKeySlots.size(); ++i) {
        tables_.gameKeys[i] = readBinding(services_.files, services_.ini, kGameKeySlots[i]);
    }
    showState(kRemapOnText, true);
}

void RemapMode::stop() {
    releaseHotkeys();
    window_.setEnabled(kStartButton, true);
    window_.setEnabled(kStopButton, false);
    if (edition_.hasStatusBar) window_.setStatusText(kStatusBar, kRemapStatusPart, kRemapOffText);
}

void RemapMode::releaseHotkeys() {
    const NativeHandle owner = window_.handle();
    for (const auto& entry : tables_.triggers) services_.hotkeys.unregisterHotkey(owner, entry.id);
    registered_ = false;
    window_.setCaption(std::string(kRemapOffText) + kCaptionSeparator + edition_.captionText);
}

void RemapMode::onHotkeyNotification(HotkeyId id) {
    // A press already queued when the keys were released must not act any more.
    if (!registered_) return;
    translateHotkey(id, tables_, services_.player);
}

void RemapMode::showState(const char* stateText, bool on) {
    window_.setCaption(std::string(stateText) + kCaptionSeparator + edition_.captionText);
    window_.setEnabled(kStartButton, !on);
    window_.setEnabled(kStopButton, on);
    if (edition_.hasStatusBar) window_.setStatusText(kStatusBar, kRemapStatusPart, stateText);
}

}  // namespace km::engine
