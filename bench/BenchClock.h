// Timing for the benchmark programs: a monotonic clock in seconds and the best of several rounds,
// so that one slow round (a page-in, another process) does not decide a ratio.
#pragma once

#include <windows.h>

#include <algorithm>

inline double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The fastest of rounds rounds of callsPerRound calls to work(i), per call.
template <typename Work>
double BestSeconds(int rounds, int callsPerRound, Work work)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const double start = Now();
        for (int i = 0; i < callsPerRound; ++i)
            work(i);
        best = std::min(best, Now() - start);
    }
    return best / callsPerRound;
}
