// Timing for the benchmark programs: a monotonic clock in seconds and the best of several rounds,
// so that one slow round (a page-in, another process) does not decide a ratio.
#pragma once

#include <windows.h>

#include <algorithm>
#include <utility>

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

// The fastest round of each of two works, per call, their rounds taken in turn, so that a slow
// stretch of the machine falls on both rather than on one side of a ratio.
template <typename WorkA, typename WorkB>
std::pair<double, double> BestSecondsInTurn(int rounds, int callsPerRound, WorkA workA, WorkB workB)
{
    std::pair<double, double> best{1e30, 1e30};
    for (int r = 0; r < rounds; ++r) {
        best.first = std::min(best.first, BestSeconds(1, callsPerRound, workA));
        best.second = std::min(best.second, BestSeconds(1, callsPerRound, workB));
    }
    return best;
}
