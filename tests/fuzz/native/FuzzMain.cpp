// libFuzzer's entry for a native fuzzer: the one target linked into this program.
#include <cstdio>
#include <cstdlib>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzFunction run = [] {
        if (FuzzTargets().size() != 1) {
            std::fprintf(stderr, "a fuzzer links exactly one target\n");
            std::abort();
        }
        return FuzzTargets().front().run;
    }();
    run(data, size);
    return 0;
}
