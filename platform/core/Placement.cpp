#include "platform/core/Placement.h"

#include <algorithm>
#include <array>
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

namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

}  // namespace

Rect intersectionOf(const Rect& a, const Rect& b) {
    const int left = std::max(a.left, b.left);
    const int top = std::max(a.top, b.top);
    const int right = std::min(a.left + a.width, b.left + b.width);
    const int bottom = std::min(a.top + a.height, b.top + b.height);
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

namespace {

// The edges where a free rectangle may start or end: the area's and the covers' within it.
std::vector<int> edges(int start, int length, const std::vector<Rect>& covers, bool across) {
    std::vector<int> found{start, start + length};
    for (const Rect& cover : covers) {
        const std::array<int, 2> coverEdges =
            across ? std::array<int, 2>{cover.left, cover.left + cover.width}
                   : std::array<int, 2>{cover.top, cover.top + cover.height};
        for (const int edge : coverEdges) {
            if (edge > start && edge < start + length) found.push_back(edge);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace

Rect largestUncovered(const Rect& area, const std::vector<Rect>& covers) {
    std::vector<Rect> inside;
    for (const Rect& cover : covers) {
        const Rect part = intersectionOf(cover, area);
        if (part.width > 0 && part.height > 0) inside.push_back(part);
    }
    const std::vector<int> xs = edges(area.left, area.width, inside, true);
    const std::vector<int> ys = edges(area.top, area.height, inside, false);
    Rect best{area.left, area.top, 0, 0};
    long long bestArea = 0;
    // A few units lie over a pane: trying every pair of edges is quick enough.
    for (std::size_t top = 0; top < ys.size(); ++top) {
        for (std::size_t left = 0; left < xs.size(); ++left) {
            for (std::size_t bottom = top + 1; bottom < ys.size(); ++bottom) {
                for (std::size_t right = left + 1; right < xs.size(); ++right) {
                    const Rect candidate{xs[left], ys[top], xs[right] - xs[left],
                                         ys[bottom] - ys[top]};
                    const long long size =
                        static_cast<long long>(candidate.width) * candidate.height;
                    if (size <= bestArea) continue;
                    if (std::any_of(inside.begin(), inside.end(),
                                    [&](const Rect& cover) { return overlaps(cover, candidate); }))
                        continue;
                    best = candidate;
                    bestArea = size;
                }
            }
        }
    }
    return best;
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
