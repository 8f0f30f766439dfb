// The system-call table: replacements serve until they are taken back, and a refused allocation
// behaves as the standard says operator new must.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "SystemCallOverride.h"
#include "TULEstring.h"
#include "stringmap.h"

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

// Strings and map buckets, blocks of the C allocator, come from the allocation seam and go back
// through it; running out of them is running out of memory as a new-expression does.
TEST(SystemCalls, StringsAndMapBucketsAllocateThroughTheSeam)
{
    {
        AllocationLedger ledger;
        EncodedString text = EncodedString::Create("text", kEncodingUTF8, 4);
        EXPECT_EQ(AllocationLedger::Live(), 1u);
        text = EncodedString();
        EXPECT_EQ(AllocationLedger::Live(), 0u);
    }
    {
        AllocationFailure failure(0);
        EXPECT_THROW(EncodedString::Create("text", kEncodingUTF8, 4), std::bad_alloc);
        EXPECT_EQ(AllocationFailure::Failures(), 1);
    }

    // A map whose buckets cannot grow keeps the entry it was given and finds every key.
    std::vector<EncodedString> keys;
    for (const char* name : {"a", "b", "c", "d", "e"})
        keys.push_back(EncodedString::Create(name, kEncodingUTF8, 1));
    stringmap<int> map(4);
    for (int i = 0; i < 3; ++i)
        map.Insert(keys[i], i);
    {
        AllocationFailure failure(1);  // the entry, then not the doubled buckets
        EXPECT_THROW(map.Insert(keys[3], 3), std::bad_alloc);
    }
    EXPECT_EQ(map.BucketCount(), 4u);
    map.Insert(keys[4], 4);
    EXPECT_EQ(map.BucketCount(), 8u);
    for (int i = 0; i < 5; ++i) {
        int value = -1;
        EXPECT_TRUE(map.Lookup(keys[i], value) && value == i) << i;
    }
}

}  // namespace
