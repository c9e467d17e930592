#include "classic/ClassicApp.h"

#include "engine/BindingSlots.h"

namespace km::classic {

namespace {
constexpr int kMainWindowLook = 1;
}

std::unique_ptr<ClassicMainWindow> launchClassicMainWindow(platform::Platform& platform) {
    // Before any control exists, so that every control is built with the themed look.
    platform.desktop.applyThemedLook(kMainWindowLook);
    // What a save killed halfway left beside the settings file goes, whether or not the player
    // saves again.
    platform.files.removeLeftoversOf(engine::keySettingsPath(platform.files));
    auto mainWindow = std::make_unique<ClassicMainWindow>(platform);
    mainWindow->startUp();
    return mainWindow;
}

int runKeymapperClassic(platform::Platform& platform) {
    auto mainWindow = launchClassicMainWindow(platform);
    platform.windows.run();
    return 0;
}

}  // namespace km::classic
