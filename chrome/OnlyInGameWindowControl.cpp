#include "chrome/OnlyInGameWindowControl.h"

#include <utility>

namespace km::chrome {

OnlyInGameWindowControl::OnlyInGameWindowControl(TypingPauseServices services,
                                                 platform::Window& mainWindow,
                                                 engine::SharedPauseFlag flag,
                                                 std::function<void(bool)> showInBackground)
    : flag_(std::move(flag)),
      showInBackground_(std::move(showInBackground)),
      option_(services, mainWindow, engine::kOnlyInGameWindowMenuItem, engine::kOnlyInGameWindowKey,
              [this] { update(); }) {
    mainWindow.on("", platform::Event::ProgramActivation, [this](std::int32_t ours) {
        ourWindowActive_ = ours != 0;
        update();
    });
    option_.load();
}

void OnlyInGameWindowControl::loadOption() {
    option_.load();
}

void OnlyInGameWindowControl::toggleOption() {
    option_.toggle();
}

// The flag first: the next key-down must already see the new state.
void OnlyInGameWindowControl::update() {
    if (flag_) flag_->set(option_.on());
    const bool now = inBackground();
    if (now == shownInBackground_) return;
    shownInBackground_ = now;
    if (showInBackground_) showInBackground_(now);
}

}  // namespace km::chrome
