// The entry of every test program.
//
// On Windows GoogleTest keeps per-thread state (SCOPED_TRACE, failure reporting, gMock's
// sequences) through a watcher thread for each thread that uses it; the watcher waits for its
// thread to end. Were the tests run on the main thread, that watcher would still be waiting when
// the process exits, and Wine would have to kill it there; under load that kill now and then
// dies of SIGSEGV inside Wine, after every test has passed. So the tests run on a thread of their
// own, and main waits for the other threads (that thread's watcher among them) to end before the
// process exits with the tests' result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "TestProgramThreads.h"

namespace {

// Long enough for any thread that is about to end; a thread a test left blocked is then left to
// the process exit as before.
constexpr DWORD kThreadEndWaitMs = 10000;

}  // namespace

int main(int argc, char** argv)
{
    int result = 1;
    std::thread tests([&] {
        testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    });
    tests.join();
    AwaitOtherThreads(kThreadEndWaitMs);
    return result;
}
