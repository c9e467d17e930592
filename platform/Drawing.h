#pragma once

#include <string>
#include <vector>

#include "platform/WindowTable.h"

namespace km::platform {

// A picture as data, for a drawing unit: the program computes every shape in design pixels
// (96 DPI) within the unit, and a backend only paints them, scaled to its DPI: the background,
// then the rectangles, the lines and the texts, each in the order given (later over earlier).
struct DrawnRect {
    Rect rect;
    Rgb fill;
    friend bool operator==(const DrawnRect&, const DrawnRect&) = default;
};

// A straight line from (x1, y1) to (x2, y2), `width` pixels thick.
struct DrawnLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    Rgb color;
    int width = 1;
    friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

// One line of text in the window's default face, its top left corner at (left, top).
struct DrawnText {
    int left = 0;
    int top = 0;
    std::string text;
    Rgb color;
    int pixelHeight = 12;
    friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

struct Drawing {
    Rgb background{255, 255, 255};
    std::vector<DrawnRect> rects;
    std::vector<DrawnLine> lines;
    std::vector<DrawnText> texts;
    friend bool operator==(const Drawing&, const Drawing&) = default;
};

}  // namespace km::platform
