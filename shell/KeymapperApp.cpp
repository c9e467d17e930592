#include "shell/KeymapperApp.h"

#include "engine/BindingSlots.h"
#include "enhancement/EnhancementSettings.h"

namespace km::shell {

namespace {
constexpr int kMainWindowLook = 1;
}

std::unique_ptr<KeymapperMainWindow> launchKeymapper(platform::Platform& platform) {
    // Before any control exists, so that every control is built with the themed look.
    platform.desktop.applyThemedLook(kMainWindowLook);
    // What a save killed halfway left beside the settings files goes, whether or not the player
    // saves again.
    platform.files.removeLeftoversOf(engine::keySettingsPath(platform.files));
    platform.files.removeLeftoversOf(enhancement::enhancementFilePath(platform.files));
    auto mainWindow = std::make_unique<KeymapperMainWindow>(platform);
    mainWindow->startUp();
    return mainWindow;
}

int runKeymapper(platform::Platform& platform) {
    auto mainWindow = launchKeymapper(platform);
    platform.windows.run();
    return 0;
}

}  // namespace km::shell
