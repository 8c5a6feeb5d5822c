#pragma once

// What the window benches print: the median and the slowest of a series of
// times, each also as a share of the time the step may take.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

inline double millisecondsOf(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline void reportAgainstBudget(const char* what, std::vector<double> times, double budgetMs)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("  %-34s median %8.3f ms (%5.1f%% of %g ms), slowest %8.3f ms (%5.1f%%)\n", what, median,
                100 * median / budgetMs, budgetMs, times.back(), 100 * times.back() / budgetMs);
}
