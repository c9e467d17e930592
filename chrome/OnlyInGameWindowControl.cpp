#include "chrome/OnlyInGameWindowControl.h"

#include "engine/BindingSlots.h"

namespace km::chrome {

namespace {
constexpr char kSaveFailedTitle[] = "保存失败";
}

OnlyInGameWindowControl::OnlyInGameWindowControl(TypingPauseServices services,
                                                 platform::Window& mainWindow,
                                                 engine::SharedPauseFlag flag,
                                                 std::function<void(bool)> showInBackground)
    : services_(services),
      window_(mainWindow),
      flag_(std::move(flag)),
      showInBackground_(std::move(showInBackground)) {
    window_.on(engine::kOnlyInGameWindowMenuItem, platform::Event::MenuCommand,
               [this](std::int32_t) { toggleOption(); });
    window_.on("", platform::Event::ProgramActivation, [this](std::int32_t ours) {
        ourWindowActive_ = ours != 0;
        update();
    });
    loadOption();
}

void OnlyInGameWindowControl::loadOption() {
    option_ = engine::readOnlyInGameWindow(services_.files, services_.ini);
    window_.setMenuChecked(engine::kOnlyInGameWindowMenuItem, option_);
    update();
}

void OnlyInGameWindowControl::toggleOption() {
    const bool wanted = !option_;
    const Status saved = engine::saveOnlyInGameWindow(services_.files, services_.ini, wanted);
    if (!saved) {
        const std::string text = "设置没有保存。\n文件：" +
                                 engine::keySettingsPath(services_.files) + "\n原因：" +
                                 saved.error;
        services_.desktop.showError(&window_, text, kSaveFailedTitle);
        return;
    }
    option_ = wanted;
    window_.setMenuChecked(engine::kOnlyInGameWindowMenuItem, option_);
    update();
}

// The flag first: the next key-down must already see the new state.
void OnlyInGameWindowControl::update() {
    if (flag_) flag_->set(option_);
    const bool now = inBackground();
    if (now == shownInBackground_) return;
    shownInBackground_ = now;
    if (showInBackground_) showInBackground_(now);
}

}  // namespace km::chrome
