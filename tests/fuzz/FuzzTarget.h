// Fuzz targets: each parser of untrusted bytes has one target, a function that takes any bytes and
// must neither crash nor read outside them. TARN_FUZZ_TARGET(name) defines the target's body and
// enters it in a process-wide list under name. Natively (scripts/fuzz) one target is linked with
// libFuzzer's driver; in the Windows build every target is linked into the program that replays
// the committed corpus of inputs that once failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using FuzzFunction = void (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;
    FuzzFunction run;
};

// What a target asserts of its input: an input for which it does not hold fails like a crash.
inline void FuzzCheck(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The targets linked into this program, in no particular order.
std::vector<FuzzTarget>& FuzzTargets();

struct FuzzTargetEntry {
    FuzzTargetEntry(const char* name, FuzzFunction run) { FuzzTargets().push_back({name, run}); }
};

#define TARN_FUZZ_TARGET(name)                                                                               \
    static void FuzzTarget_##name(const uint8_t* data, size_t size);                                         \
    static const FuzzTargetEntry kFuzzTargetEntry_##name(#name, FuzzTarget_##name);                          \
    static void FuzzTarget_##name(const uint8_t* data, size_t size)
