#pragma once

#include <string_view>
#include <vector>

#include "platform/WindowTable.h"

// Where windows and pictures go, the same for every backend.
namespace km::platform {

// `window` moved the least distance that puts it wholly inside `workArea` (the part of its
// monitor that no task bar covers); a window larger than the area is cut to the area's size.
Rect keptInside(const Rect& window, const Rect& workArea);

// Where two rectangles overlap; a rectangle without width or height when they do not.
Rect intersectionOf(const Rect& a, const Rect& b);

// The largest rectangle of `area` that none of `covers` overlaps (the part of a unit that shows
// when the units above it are opaque); an empty rectangle when nothing of it shows. Of equally
// large ones, the topmost, then the leftmost.
Rect largestUncovered(const Rect& area, const std::vector<Rect>& covers);

// Where a picture of size `picture` is drawn in a box of size `box`, relative to the box: at
// its own size in the top left corner when it fits, otherwise scaled down, the same in both
// directions, until it fits. A picture never loses its proportions to fill the box.
Rect fittedPicture(const Size& picture, const Size& box);

// The strokes that draw a sign label's caption over a unit of `size`, relative to the unit: on a
// grid of 8 x 8 cells stretched over the unit, two bars for "=" and a shaft with an open head
// for "→"; nothing for any other caption.
std::vector<Rect> signStrokes(std::string_view sign, const Size& size);

}  // namespace km::platform
