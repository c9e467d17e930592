#include "chrome/WindowChrome.h"

#include "platform/Conversions.h"

namespace km::chrome {

namespace {
void stepOpacity(platform::Window& window, double delta) {
    const int position = window.sliderPosition(kOpacitySlider);
    window.setSliderPosition(kOpacitySlider, truncateToInt(position + delta));
    applyOpacity(window);
}
}  // namespace

void applyOpacity(platform::Window& window) {
    window.setOpacity(window.sliderPosition(kOpacitySlider));
}

void raiseOpacity(platform::Window& window) {
    stepOpacity(window, 10.0);
}
void lowerOpacity(platform::Window& window) {
    stepOpacity(window, -10.0);
}

void openMakerSite(platform::Desktop& desktop, std::string_view address) {
    desktop.openAddress(address);
}

}  // namespace km::chrome
