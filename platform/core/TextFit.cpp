#include "platform/core/TextFit.h"

#include <algorithm>

namespace km::platform {

TextFit fitText(const Size& box, int nominalPixels, int smallestPixels,
                const MeasureText& measure) {
    const int smallest = std::max(1, std::min(smallestPixels, nominalPixels));
    for (int pixels = nominalPixels; pixels >= smallest; --pixels) {
        for (int lineHeight = pixels + (pixels + 2) / 3; lineHeight >= pixels; --lineHeight) {
            const TextFit fit{pixels, lineHeight};
            const Size taken = measure(fit);
            if (taken.width <= box.width && taken.height <= box.height) return fit;
        }
    }
    return {smallest, smallest};
}

}  // namespace km::platform
