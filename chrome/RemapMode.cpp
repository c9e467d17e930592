#include "chrome/RemapMode.h"

#include <utility>

#include "engine/OnlyInGameWindow.h"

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
        window_.setStatusText(kStatusBar, kRemapStatusPart, statusOnText());
    } else {
        // Without a status bar the caption is the only place that shows the remap state.
        const std::string state =
            paused ? std::string(kRemapOnText) + "（" + engine::kTypingPausedText + "）"
                   : kRemapOnText;
        window_.setCaption(state + kCaptionSeparator + edition_.captionText);
    }
}

void RemapMode::showInBackground(bool inBackground) {
    inBackground_ = inBackground;
    if (session_.holding() && edition_.hasStatusBar)
        window_.setStatusText(kStatusBar, kRemapStatusPart, statusOnText());
}

void RemapMode::showState(const char* stateText, bool on) {
    window_.setCaption(std::string(stateText) + kCaptionSeparator + edition_.captionText);
    window_.setEnabled(kStartButton, !on);
    window_.setEnabled(kStopButton, on);
    if (edition_.hasStatusBar)
        window_.setStatusText(kStatusBar, kRemapStatusPart, on ? statusOnText() : stateText);
}

// Another program in front comes first: the typing pause is of a field of our window.
const char* RemapMode::statusOnText() const {
    if (inBackground_) return engine::kInBackgroundText;
    if (typingPaused_) return engine::kTypingPausedText;
    return onText();
}

// The caption says remap mode is on either way; the status bar says when keys are missing.
const char* RemapMode::onText() const {
    return session_.keysTakenElsewhere().empty() ? kRemapOnText : kRemapKeysTakenText;
}

}  // namespace km::chrome
