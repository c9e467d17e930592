#pragma once

#include "platform/Window.h"

namespace km::shell {

// Sizes the main window, centres it across the screen with its menu bar above the top edge,
// and places the panes, the button bar and the two corner controls from the sizes read back
// from the window and its units.
void layOutMainWindow(platform::Window& window, platform::Size screen);

}  // namespace km::shell
