#include "settings_window/KeySettingsWindow.h"

#include <string>

#include "engine/BindingSlots.h"

namespace km::settings_window {

KeySettingsWindow::KeySettingsWindow(platform::Platform& platform, const platform::Window* owner)
    : platform_(platform), owner_(owner) {}

KeySettingsWindow::~KeySettingsWindow() = default;

bool KeySettingsWindow::isOpen() const {
    return window_ && !window_->isDestroyed();
}

void KeySettingsWindow::open() {
    // Shown again as it stands, so that keys typed before it went behind the main window stay.
    if (!isOpen()) create();
    window_->show();
}

void KeySettingsWindow::openModal() {
    if (!isOpen()) create();
    window_->showModal();
    // The window has been destroyed by now and no handler of it runs any more.
    if (!isOpen()) window_.reset();
}

void KeySettingsWindow::create() {
    window_.reset();
    window_ = platform_.windows.create(keySettingsWindowSpec(), owner_);
    window_->on(kSaveButton, platform::Event::Click, [this](std::int32_t) { save(); });
    fillBoxes();
}

void KeySettingsWindow::fillBoxes() {
    const engine::Bindings values = engine::loadBindings(platform_.files, platform_.ini);
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        window_->setHotkeyValue(engine::slotName(slot), values[static_cast<std::size_t>(slot - 1)]);
    }
}

void KeySettingsWindow::save() {
    engine::Bindings saveTable{};
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        saveTable[static_cast<std::size_t>(slot - 1)] =
            window_->hotkeyValue(engine::slotName(slot));
    }
    const Status saved = engine::saveBindings(platform_.files, platform_.ini, saveTable);
    if (!saved) {
        // The typed keys stay in the boxes, so the user can mend the cause and save again.
        const std::string text = "键设置没有保存。\n文件：" +
                                 engine::keySettingsPath(platform_.files) + "\n原因：" +
                                 saved.error;
        platform_.desktop.showError(window_.get(), text, kSaveFailedTitle);
        return;
    }
    platform_.desktop.showMessage(window_.get(), kSavedText, kSavedTitle);
    window_->destroy();
}

}  // namespace km::settings_window
