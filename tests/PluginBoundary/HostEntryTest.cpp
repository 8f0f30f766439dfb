// Host entries: whatever is thrown inside gives the caller the neutral result.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "HostEntry.h"

namespace {

int sCalls = 0;

int32_t Twice(int32_t value) { return 2 * value; }

int32_t ThrowsBadAlloc(int32_t) { throw std::bad_alloc(); }

double ThrowsFromAContainer(double)
{
    std::vector<char> tooLarge;
    // The request is one more than max_size(), so reserve throws std::length_error without
    // allocating and the return below is never reached.
    tooLarge.reserve(tooLarge.max_size() + 1u);
    return 1.5;
}

const char* ThrowsAString(const char*) { throw std::string("not an exception class"); }

void CountsThenThrows(TULEobject)
{
    ++sCalls;
    throw std::bad_alloc();
}

TEST(HostEntryTest, PassesArgumentsAndResultsThrough) { EXPECT_EQ(HostEntry<Twice>(21), 42); }

TEST(HostEntryTest, AnythingThrownGivesTheNeutralResult)
{
    EXPECT_EQ(HostEntry<ThrowsBadAlloc>(1), 0);
    EXPECT_EQ(HostEntry<ThrowsFromAContainer>(1.0), 0.0);
    EXPECT_EQ(HostEntry<ThrowsAString>("x"), nullptr);
    // A void entry has no result to compare; the counter shows instead that the body ran once
    // before its exception was swallowed.
    HostEntry<CountsThenThrows>(nullptr);
    EXPECT_EQ(sCalls, 1);
}

TEST(HostEntryTest, RecordWordCallsTheGuardedEntry)
{
    // The cast has to name the exact signature of the wrapped function, since the call goes
    // through the address alone.
    auto word = reinterpret_cast<int32_t (*)(int32_t)>(HostEntryAddress<ThrowsBadAlloc>());
    EXPECT_EQ(word(7), 0);
}

}  // namespace
