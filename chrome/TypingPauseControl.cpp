#include "chrome/TypingPauseControl.h"

#include "engine/BindingSlots.h"

namespace km::chrome {

namespace {
constexpr char kSaveFailedTitle[] = "保存失败";
}

TypingPauseControl::TypingPauseControl(TypingPauseServices services, platform::Window& mainWindow,
                                       std::string gamePane, engine::SharedPauseFlag flag,
                                       std::function<void(bool)> showPaused)
    : services_(services),
      window_(mainWindow),
      flag_(std::move(flag)),
      showPaused_(std::move(showPaused)) {
    window_.on(engine::kPauseWhileTypingMenuItem, platform::Event::MenuCommand,
               [this](std::int32_t) { toggleOption(); });
    window_.on(gamePane, platform::Event::TextFieldFocus, [this](std::int32_t focused) {
        typing_ = focused != 0;
        update();
    });
    loadOption();
}

void TypingPauseControl::loadOption() {
    option_ = engine::readPauseWhileTyping(services_.files, services_.ini);
    window_.setMenuChecked(engine::kPauseWhileTypingMenuItem, option_);
    update();
}

void TypingPauseControl::toggleOption() {
    const bool wanted = !option_;
    const Status saved = engine::savePauseWhileTyping(services_.files, services_.ini, wanted);
    if (!saved) {
        const std::string text = "设置没有保存。\n文件：" +
                                 engine::keySettingsPath(services_.files) + "\n原因：" +
                                 saved.error;
        services_.desktop.showError(&window_, text, kSaveFailedTitle);
        return;
    }
    option_ = wanted;
    window_.setMenuChecked(engine::kPauseWhileTypingMenuItem, option_);
    update();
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
