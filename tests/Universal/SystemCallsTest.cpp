// The system-call table: replacements serve until they are taken back, and a refused allocation
// behaves as the standard says operator new must.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "SystemCallOverride.h"

namespace {

TEST(SystemCalls, AReplacementServesUntilItIsTakenBack)
{
    EXPECT_FALSE(SetSystemCall("NoSuchCall", reinterpret_cast<void*>(Refuse::GetTempPathW)));
    EXPECT_FALSE(SetSystemCall(nullptr, nullptr));
    wchar_t buffer[MAX_PATH] = {};
    {
        SystemCallOverride failing("GetTempPathW", Refuse::GetTempPathW);
        SetLastError(0xdeadbeef);
        EXPECT_EQ(SystemCall::GetTempPathW(MAX_PATH, buffer), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(buffer[0], L'\0');
    }
    EXPECT_GT(SystemCall::GetTempPathW(MAX_PATH, buffer), 0u);

    ASSERT_TRUE(SetSystemCall("GetTempPathW", reinterpret_cast<void*>(Refuse::GetTempPathW)));
    ResetSystemCalls();
    EXPECT_GT(SystemCall::GetTempPathW(MAX_PATH, buffer), 0u);
}

int sHandlerCalls = 0;

TEST(SystemCalls, ARefusedAllocationThrowsOrGivesNullAfterTheNewHandler)
{
    {
        AllocationFailure failure(1);
        int* first = new int(1);
        EXPECT_THROW(static_cast<void>(new int(2)), std::bad_alloc);
        EXPECT_EQ(new (std::nothrow) int[4], nullptr);
        EXPECT_EQ(AllocationFailure::Failures(), 2);
        delete first;
    }

    // A new-handler that frees memory lets the allocation be tried again.
    std::unique_ptr<AllocationFailure> failure = std::make_unique<AllocationFailure>(0);
    sHandlerCalls = 0;
    std::set_new_handler([] {
        ++sHandlerCalls;
        std::set_new_handler(nullptr);
        SetSystemCall("Allocate", nullptr);
    });
    int* retried = new int(3);
    EXPECT_EQ(*retried, 3);
    EXPECT_EQ(sHandlerCalls, 1);
    failure.reset();
    delete retried;
}

}  // namespace
