#include "chrome/OptionMenuItem.h"

#include <string>
#include <utility>

#include "engine/BindingSlots.h"

namespace km::chrome {
namespace {
constexpr char kSaveFailedTitle[] = "保存失败";
}

OptionMenuItem::OptionMenuItem(TypingPauseServices services, platform::Window& window,
                               const char* menuItem, const char* optionKey,
                               std::function<void()> changed)
    : services_(services),
      window_(window),
      menuItem_(menuItem),
      optionKey_(optionKey),
      changed_(std::move(changed)) {
    window_.on(menuItem_, platform::Event::MenuCommand, [this](std::int32_t) { toggle(); });
}

void OptionMenuItem::load() {
    on_ = engine::readOption(services_.files, services_.ini, optionKey_);
    window_.setMenuChecked(menuItem_, on_);
    if (changed_) changed_();
}

void OptionMenuItem::toggle() {
    const bool wanted = !on_;
    const Status saved = engine::saveOption(services_.files, services_.ini, optionKey_, wanted);
    if (!saved) {
        const std::string text = "设置没有保存。\n文件：" +
                                 engine::keySettingsPath(services_.files) + "\n原因：" +
                                 saved.error;
        services_.desktop.showError(&window_, text, kSaveFailedTitle);
        return;
    }
    on_ = wanted;
    window_.setMenuChecked(menuItem_, on_);
    if (changed_) changed_();
}

}  // namespace km::chrome
