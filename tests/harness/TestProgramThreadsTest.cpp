// The threads of a test program: GoogleTest's watcher of a thread that used SCOPED_TRACE ends once
// that thread has ended, so a test program can end with no thread left for Wine to kill.
#include <gtest/gtest.h>

#include <thread>

#include "TestProgramThreads.h"

namespace {

TEST(TestProgramThreads, ATracedThreadLeavesNoThreadBehindOnceItHasEnded)
{
    const std::vector<DWORD> before = OtherThreads();
    std::thread traced([] {
        SCOPED_TRACE("on a thread of its own");
        EXPECT_TRUE(true);
    });
    traced.join();
    EXPECT_TRUE(AwaitOtherThreads(10000, before)) << OtherThreads(before).size() << " left";
}

}  // namespace
