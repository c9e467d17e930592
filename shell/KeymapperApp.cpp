#include "shell/KeymapperApp.h"

namespace km::shell {

namespace {
constexpr int kMainWindowLook = 1;
}

std::unique_ptr<KeymapperMainWindow> launchKeymapper(platform::Platform& platform) {
    // Before any control exists, so that every control is built with the themed look.
    platform.desktop.applyThemedLook(kMainWindowLook);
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
