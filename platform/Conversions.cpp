#include "platform/Conversions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>

namespace km {
namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Position of the first character after leading blanks.
std::size_t skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

// The longest prefix of `text` of the form digits [. digits] [e [sign] digits], with at least
// one digit before the exponent; empty when there is none. Hand-scanned so that only plain
// decimal notation counts: "inf", "nan" and "0x1p3" never reach the converter.
std::string_view decimalPrefix(std::string_view text) {
    std::size_t end = skipDigits(text, 0);
    bool hasDigits = end > 0;
    if (end < text.size() && text[end] == '.') {
        std::size_t fractionEnd = skipDigits(text, end + 1);
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!hasDigits) return {};
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        std::size_t exponentEnd = skipDigits(text, exponent);
        if (exponentEnd > exponent) end = exponentEnd;
    }
    return text.substr(0, end);
}

// For a number too far from 1 for a double: whether it is tiny (its decimal exponent is below
// zero) rather than huge. The mantissa is known not to be zero, or it would have converted.
bool hasNegativeMagnitude(std::string_view number) {
    std::size_t integerEnd = skipDigits(number, 0);
    std::size_t firstSignificant = number.find_first_not_of('0');
    std::int64_t magnitude = 0;
    if (firstSignificant < integerEnd) {
        magnitude = static_cast<std::int64_t>(integerEnd - firstSignificant);
    } else if (integerEnd < number.size() && number[integerEnd] == '.') {
        std::size_t fractionSignificant = number.find_first_not_of('0', integerEnd + 1);
        magnitude = -static_cast<std::int64_t>(fractionSignificant - integerEnd - 1);
    }
    std::size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos) magnitude += textToInt(number.substr(exponent + 1));
    return magnitude < 0;
}

}  // namespace

std::int32_t textToInt(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that INT32_MIN needs no special case, and stop
    // growing once past the range so that long digit runs cannot overflow.
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (value > -(kIntMax + 1)) value = value * 10 - (text[i] - '0');
    }
    if (!negative) value = -value;
    if (value < kIntMin) return std::numeric_limits<std::int32_t>::min();
    if (value > kIntMax) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

double textToNumber(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view number = decimalPrefix(text.substr(i));
    if (number.empty()) return 0.0;
    // from_chars does not take a bare leading '.', and it is locale-independent.
    std::string buffer;
    if (number.front() == '.') buffer = "0";
    buffer.append(number);
    double value = 0.0;
    auto [end, error] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        value = hasNegativeMagnitude(buffer) ? 0.0 : std::numeric_limits<double>::max();
    } else if (error != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::int32_t truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(kIntMin)) return std::numeric_limits<std::int32_t>::min();
    if (truncated >= static_cast<double>(kIntMax)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(truncated);
}

std::string intToText(std::int32_t value) {
    std::array<char, 16> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)error;  // 16 characters always hold a 32-bit integer
    return std::string(buffer.data(), end);
}

}  // namespace km
