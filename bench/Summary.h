#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Scheduler.h"

namespace km::bench {

struct Summary {
    std::size_t samples = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// Median, 99th percentile (nearest rank below) and maximum of the values.
Summary summarise(std::vector<double> values);

double microseconds(platform::MonotonicTime span);

// A table of rows named in the first column, values in µs.
void printTableHeader(const char* firstColumn);
void printTableRow(const std::string& name, const Summary& summary);

}  // namespace km::bench
