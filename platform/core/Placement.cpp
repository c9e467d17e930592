#include "platform/core/Placement.h"

#include <algorithm>
#include <cstdint>

namespace km::platform {
namespace {

int keptStart(int start, int length, int areaStart, int areaLength) {
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

Rect keptInside(const Rect& window, const Rect& workArea) {
    Rect kept = window;
    kept.width = std::min(window.width, workArea.width);
    kept.height = std::min(window.height, workArea.height);
    kept.left = keptStart(window.left, kept.width, workArea.left, workArea.width);
    kept.top = keptStart(window.top, kept.height, workArea.top, workArea.height);
    return kept;
}

Rect fittedPicture(const Size& picture, const Size& box) {
    if (picture.width <= 0 || picture.height <= 0 || box.width <= 0 || box.height <= 0) {
        return {0, 0, 0, 0};
    }
    if (picture.width <= box.width && picture.height <= box.height) {
        return {0, 0, picture.width, picture.height};
    }
    // The side that meets the box first sets the scale; the other is rounded to the nearest
    // pixel, never past the box.
    const std::int64_t pw = picture.width;
    const std::int64_t ph = picture.height;
    auto scaled = [](std::int64_t side, std::int64_t to, std::int64_t from, int limit) {
        return std::clamp(static_cast<int>((side * to * 2 + from) / (from * 2)), 1, limit);
    };
    if (pw * box.height >= ph * box.width) {
        return {0, 0, box.width, scaled(ph, box.width, pw, box.height)};
    }
    return {0, 0, scaled(pw, box.height, ph, box.width), box.height};
}

}  // namespace km::platform
