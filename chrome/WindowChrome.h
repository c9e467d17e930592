#pragma once

#include <string_view>

#include "platform/Platform.h"

namespace km::chrome {

inline constexpr char kOpacitySlider[] = "滑块条1";

// The window's opacity is the position of its hidden slider; these keep the two equal.
void applyOpacity(platform::Window& window);
// One step of 10 up (or down): the slider keeps within its range, and the window takes the
// position read back from it, never the computed one.
void raiseOpacity(platform::Window& window);
void lowerOpacity(platform::Window& window);

// Opens the maker's web site in the system browser.
void openMakerSite(platform::Desktop& desktop, std::string_view address);

}  // namespace km::chrome
