#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/Conversions.h"

namespace km {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct IntCase {
    std::string text;
    std::int32_t expected;
};

TEST(TextToInt, ReadsTheLeadingIntegerAndClampsToTheRange) {
    const std::vector<IntCase> cases = {
        {"0", 0},
        {"74", 74},
        {"65.9", 65},
        {"abc", 0},
        {"", 0},
        {"  -12x", -12},
        {"\t+7", 7},
        {"-", 0},
        {"+", 0},
        {"- 5", 0},
        {"--5", 0},
        {"007", 7},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"99999999999", kMax},
        {"-99999999999", kMin},
        {std::string(5000, '9'), kMax},
        {"-" + std::string(5000, '9'), kMin},
        {"0x1F", 0},
        {"1e3", 1},
        {"12 34", 12},
        {std::string("5\0"
                     "6",
                     3),
         5},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(textToInt(c.text), c.expected) << "text: \"" << c.text << "\"";
    }
}

struct NumberCase {
    std::string text;
    double expected;
};

TEST(TextToNumber, ReadsPlainDecimalNotationOnly) {
    const std::vector<NumberCase> cases = {
        {"2.9", 2.9},
        {"", 0.0},
        {"abc", 0.0},
        {"65.9", 65.9},
        {"  -75.5", -75.5},
        {"+3", 3.0},
        {".5", 0.5},
        {"-.25", -0.25},
        {"7.", 7.0},
        {".", 0.0},
        {"-", 0.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"2e", 2.0},
        {"2e+", 2.0},
        {"inf", 0.0},
        {"-infinity", 0.0},
        {"nan", 0.0},
        {"NAN(123)", 0.0},
        {"0x10", 0.0},
        {"0x1p3", 0.0},
        {"12,5", 12.0},
        {"1e400", std::numeric_limits<double>::max()},
        {"-1e400", -std::numeric_limits<double>::max()},
        {"1e-400", 0.0},
        {"0.000000000000000000001e-400", 0.0},
        {"1" + std::string(400, '0'), std::numeric_limits<double>::max()},
        {"1e99999999999", std::numeric_limits<double>::max()},
        {"1e-99999999999", 0.0},
    };
    for (const NumberCase& c : cases) {
        EXPECT_DOUBLE_EQ(textToNumber(c.text), c.expected) << "text: \"" << c.text << "\"";
    }
}

TEST(TextToNumber, IgnoresTheLocalesDecimalComma) {
    // A German or French locale would read "2,9" as 2.9 and "2.9" as 2 through strtod.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    double point = textToNumber("2.9");
    double comma = textToNumber("2,9");
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_DOUBLE_EQ(point, 2.9);
    EXPECT_DOUBLE_EQ(comma, 2.0);
}

struct TruncateCase {
    double value;
    std::int32_t expected;
};

TEST(TruncateToInt, TruncatesTowardZeroWithinTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TruncateCase> cases = {
        {207.5, 207},
        {-75.5, -75},
        {0.999, 0},
        {-0.999, 0},
        {65.9, 65},
        {2147483647.9, kMax},
        {2147483648.0, kMax},
        {-2147483648.9, kMin},
        {-2147483649.0, kMin},
        {1e300, kMax},
        {-1e300, kMin},
        {inf, kMax},
        {-inf, kMin},
        {std::nan(""), 0},
    };
    for (const TruncateCase& c : cases) {
        EXPECT_EQ(truncateToInt(c.value), c.expected) << "value: " << c.value;
    }
}

TEST(IntToText, WritesPlainDecimal) {
    const std::vector<IntCase> cases = {
        {"0", 0}, {"74", 74}, {"-5", -5}, {"2147483647", kMax}, {"-2147483648", kMin},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(intToText(c.expected), c.text);
        EXPECT_EQ(textToInt(intToText(c.expected)), c.expected);
    }
}

}  // namespace
}  // namespace km
