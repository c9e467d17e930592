#include "chrome/RemapMode.h"

#include <utility>

namespace km::chrome {
namespace {
constexpr char kCaptionSeparator[] = "    ";
}

RemapMode::RemapMode(engine::RemapServices services, platform::Window& mainWindow, Edition edition)
    : session_(services), window_(mainWindow), edition_(std::move(edition)) {}

RemapMode::~RemapMode() = default;

// Started again while on, the earlier keys are released first: they would stay held
// system-wide until the program ends.
void RemapMode::start() {
    ended_ = false;
    session_.start();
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
    session_.release();
    window_.setCaption(std::string(kRemapOffText) + kCaptionSeparator + edition_.captionText);
}

void RemapMode::end() {
    if (ended_) return;
    releaseHotkeys();
    session_.end();
    ended_ = true;
}

void RemapMode::showTypingPause(bool paused) {
    typingPaused_ = paused;
    if (!session_.holding()) return;
    if (edition_.hasStatusBar) {
        window_.setStatusText(kStatusBar, kRemapStatusPart,
                              paused ? engine::kTypingPausedText : onText());
    } else {
        // Without a status bar the caption is the only place that shows the remap state.
        const std::string state =
            paused ? std::string(kRemapOnText) + "（" + engine::kTypingPausedText + "）"
                   : kRemapOnText;
        window_.setCaption(state + kCaptionSeparator + edition_.captionText);
    }
}

void RemapMode::showState(const char* stateText, bool on) {
    window_.setCaption(std::string(stateText) + kCaptionSeparator + edition_.captionText);
    window_.setEnabled(kStartButton, !on);
    window_.setEnabled(kStopButton, on);
    if (edition_.hasStatusBar)
        window_.setStatusText(kStatusBar, kRemapStatusPart, on ? onText() : stateText);
}

// The caption says remap mode is on either way; the status bar says when keys are missing.
const char* RemapMode::onText() const {
    return session_.keysTakenElsewhere().empty() ? kRemapOnText : kRemapKeysTakenText;
}

}  // namespace km::chrome
