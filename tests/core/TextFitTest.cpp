#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/TextFit.h"

namespace km::platform {

void PrintTo(const TextFit& fit, std::ostream* out) {
    *out << fit.pixels << " px, lines " << fit.lineHeight << " px apart";
}

namespace {

// A font of square Chinese glyphs, one pixel size wide, wrapped at the box's width.
MeasureText squareGlyphs(int characters, int boxWidth) {
    return [=](const TextFit& fit) {
        const int perLine = std::max(1, boxWidth / fit.pixels);
        const int lines = (characters + perLine - 1) / perLine;
        return Size{std::min(characters, perLine) * fit.pixels, lines * fit.lineHeight};
    };
}

struct FitCase {
    const char* what;
    Size box;
    int characters;
    TextFit expected;
};

TEST(FitText, TakesTheLargestSizeThenTheWidestSpacingThatFits) {
    const std::vector<FitCase> cases = {
        {"one line with room to spare keeps the size and a third more between lines",
         {100, 16},
         3,
         {12, 16}},
        {"two lines in 24 pixels are set solid at the size", {256, 24}, 35, {12, 12}},
        {"three lines in 39 pixels get 13 each", {500, 39}, 108, {12, 13}},
        {"a narrow box makes the text smaller", {24, 48}, 10, {9, 9}},
        {"nothing fits: the smallest size, set solid", {10, 5}, 50, {8, 8}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fitText(c.box, 12, 8, squareGlyphs(c.characters, c.box.width)), c.expected)
            << c.what;
    }
}

TEST(FitText, ANominalSizeBelowTheSmallestIsKept) {
    const TextFit fit = fitText({100, 100}, 6, 8, squareGlyphs(2, 100));
    EXPECT_EQ(fit.pixels, 6);
}

}  // namespace
}  // namespace km::platform
