#include "bench/Summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace km::bench {

Summary summarise(std::vector<double> values) {
    Summary s;
    s.samples = values.size();
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        const auto index = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
        return values[index];
    };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = values.back();
    return s;
}

double microseconds(platform::MonotonicTime span) {
    return std::chrono::duration<double, std::micro>(span).count();
}

namespace {

constexpr std::size_t kNameWidth = 72;
constexpr std::size_t kValueWidth = 12;

// Characters, not bytes: the names hold arrows and the header µ.
std::size_t displayWidth(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padRight(const std::string& text, std::size_t width) {
    const std::size_t used = displayWidth(text);
    return text + std::string(used < width ? width - used : 0, ' ');
}

std::string padLeft(const std::string& text, std::size_t width) {
    const std::size_t used = displayWidth(text);
    return std::string(used < width ? width - used : 0, ' ') + text;
}

std::string fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

void printTableHeader(const char* firstColumn) {
    std::printf("%s %s %s %s %s\n", padRight(firstColumn, kNameWidth).c_str(),
                padLeft("samples", 8).c_str(), padLeft("median µs", kValueWidth).c_str(),
                padLeft("p99 µs", kValueWidth).c_str(), padLeft("max µs", kValueWidth).c_str());
}

void printTableRow(const std::string& name, const Summary& summary) {
    if (summary.samples == 0) {
        std::printf("%s %s   not measured: no sample came\n", padRight(name, kNameWidth).c_str(),
                    padLeft("0", 8).c_str());
        std::fflush(stdout);
        return;
    }
    std::printf("%s %s %s %s %s\n", padRight(name, kNameWidth).c_str(),
                padLeft(std::to_string(summary.samples), 8).c_str(),
                padLeft(fixed(summary.median), kValueWidth).c_str(),
                padLeft(fixed(summary.p99), kValueWidth).c_str(),
                padLeft(fixed(summary.max), kValueWidth).c_str());
    std::fflush(stdout);
}

}  // namespace km::bench
