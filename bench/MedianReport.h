#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <vector>

// One line of a benchmark's output: the median and the slowest of its runs, in milliseconds.
inline void report(const char* what, std::vector<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    std::printf("  %-28s median %7.2f ms   max %7.2f ms\n", what, double(nanos[nanos.size() / 2]) / 1e6,
                double(nanos.back()) / 1e6);
}
