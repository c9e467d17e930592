#pragma once

#include <functional>

#include "platform/WindowTable.h"

namespace km::platform {

// A font size and the distance from one line's top to the next, in pixels.
struct TextFit {
    int pixels = 0;
    int lineHeight = 0;
    friend bool operator==(const TextFit&, const TextFit&) = default;
};

// The size a text takes when it is set at this fit, as the backend's own font metrics lay it
// out (wrapped at the box's width where it wraps).
using MeasureText = std::function<Size(const TextFit& fit)>;

// The largest font size from `nominalPixels` down to `smallestPixels`, with the most generous
// line spacing from a third more than the size down to the size itself, at which the text fits
// `box`; the smallest size with lines set solid when none does. Windows draw their texts in the
// fonts of the system they run on, whose glyphs may be wider or taller than the design's: a text
// is made smaller rather than cut off.
TextFit fitText(const Size& box, int nominalPixels, int smallestPixels, const MeasureText& measure);

}  // namespace km::platform
