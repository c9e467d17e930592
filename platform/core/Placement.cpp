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

std::vector<Rect> signStrokes(std::string_view sign, const Size& size) {
    static const std::vector<Rect> kEquals = {{1, 2, 6, 1}, {1, 5, 6, 1}};
    static const std::vector<Rect> kArrow = {{0, 4, 7, 1}, {4, 1, 1, 1}, {5, 2, 1, 1},
                                             {6, 3, 1, 1}, {7, 4, 1, 1}, {6, 5, 1, 1},
                                             {5, 6, 1, 1}, {4, 7, 1, 1}};
    const std::vector<Rect>* cells = nullptr;
    if (sign == "=") cells = &kEquals;
    if (sign == "\u2192") cells = &kArrow;
    if (cells == nullptr) return {};
    // Cell edges at the nearest pixel; a stroke one cell thick is equally thick everywhere.
    auto edge = [](int cell, int length) { return (cell * length + 4) / 8; };
    auto extent = [&edge](int start, int count, int length) {
        if (count == 1) return std::max(1, edge(1, length));
        return edge(start + count, length) - edge(start, length);
    };
    std::vector<Rect> strokes;
    for (const Rect& cell : *cells) {
        strokes.push_back({edge(cell.left, size.width), edge(cell.top, size.height),
                           extent(cell.left, cell.width, size.width),
                           extent(cell.top, cell.height, size.height)});
    }
    return strokes;
}

}  // namespace km::platform
