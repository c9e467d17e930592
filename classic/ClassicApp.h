#pragma once

#include <memory>

#include "classic/ClassicMainWindow.h"
#include "platform/Platform.h"

namespace km::classic {

// The start of keymapper-classic up to its message loop: themed look, the main window shown,
// and the first-run check done.
std::unique_ptr<ClassicMainWindow> launchClassicMainWindow(platform::Platform& platform);

// The whole program: launch, then the message loop until the main window has gone.
int runKeymapperClassic(platform::Platform& platform);

}  // namespace km::classic
