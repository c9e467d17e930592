#include "chrome/TypingPauseControl.h"

#include <utility>

namespace km::chrome {

TypingPauseControl::TypingPauseControl(TypingPauseServices services, platform::Window& mainWindow,
                                       std::string gamePane, engine::SharedPauseFlag flag,
                                       std::function<void(bool)> showPaused)
    : flag_(std::move(flag)),
      showPaused_(std::move(showPaused)),
      option_(services, mainWindow, engine::kPauseWhileTypingMenuItem, engine::kPauseWhileTypingKey,
              [this] { update(); }) {
    mainWindow.on(gamePane, platform::Event::TextFieldFocus, [this](std::int32_t focused) {
        typing_ = focused != 0;
        update();
    });
    option_.load();
}

void TypingPauseControl::loadOption() {
    option_.load();
}

void TypingPauseControl::toggleOption() {
    option_.toggle();
}

// The flag first: the next key-down must already see the new state.
void TypingPauseControl::update() {
    const bool now = paused();
    if (flag_) flag_->set(now);
    if (now == shownPaused_) return;
    shownPaused_ = now;
    if (showPaused_) showPaused_(now);
}

}  // namespace km::chrome
