#pragma once

#include <memory>

#include "platform/Platform.h"
#include "shell/KeymapperMainWindow.h"

namespace km::shell {

// The start of keymapper up to its message loop: themed look, the main window laid out and
// shown, the key enhancement window created hidden, and the help window closed again.
std::unique_ptr<KeymapperMainWindow> launchKeymapper(platform::Platform& platform);

// The whole program: launch, then the message loop until the main window has gone.
int runKeymapper(platform::Platform& platform);

}  // namespace km::shell
