// Test helpers for the system-call table: a replacement for one call that lasts a scope, failing
// stand-ins for each Win32 call of the table, allocation that fails on the test's own thread after
// a given number of successes, a ledger of the blocks allocated and not given back, and a refusal
// of the Nth file call of an operation.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SystemCalls.h"
#include "TextEncodingUtil.h"

class SystemCallOverride {
public:
    template <typename Function>
    SystemCallOverride(const char* name, Function replacement) : mName(name)
    {
        EXPECT_TRUE(SetSystemCall(name, reinterpret_cast<void*>(replacement))) << name;
    }
    ~SystemCallOverride() { SetSystemCall(mName, nullptr); }
    SystemCallOverride(const SystemCallOverride&) = delete;
    SystemCallOverride& operator=(const SystemCallOverride&) = delete;

private:
    const char* mName;
};

// While it lives, the first `successes` allocations of the creating thread succeed and every later
// one fails; other threads (the test framework's) allocate as usual. Failures() counts the refusals.
class AllocationFailure {
public:
    explicit AllocationFailure(int successes) : mOverride("Allocate", Allocate)
    {
        sThread = GetCurrentThreadId();
        sLeft = successes;
        sFailures = 0;
    }
    ~AllocationFailure() { sThread = 0; }
    static int Failures() { return sFailures; }

private:
    static void* __cdecl Allocate(std::size_t size)
    {
        if (sThread == GetCurrentThreadId()) {
            if (sLeft == 0) {
                ++sFailures;
                return nullptr;
            }
            --sLeft;
        }
        return std::malloc(size);
    }

    static inline DWORD sThread = 0;
    static inline int sLeft = 0;
    static inline int sFailures = 0;
    SystemCallOverride mOverride;
};

// Stand-ins that fail the way the call can fail, each with a last error of its own.
namespace Refuse {
inline DWORD WINAPI GetTempPathW(DWORD, LPWSTR)
{
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
}
inline UINT WINAPI GetTempFileNameW(LPCWSTR, LPCWSTR, UINT, LPWSTR)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}
inline HANDLE WINAPI CreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
}
inline BOOL WINAPI CreateDirectoryW(LPCWSTR, LPSECURITY_ATTRIBUTES)
{
    SetLastError(ERROR_WRITE_PROTECT);
    return FALSE;
}
inline BOOL WINAPI ReadFile(HANDLE, LPVOID, DWORD, LPDWORD done, LPOVERLAPPED)
{
    if (done)
        *done = 0;
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
}
inline BOOL WINAPI WriteFile(HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED)
{
    if (done)
        *done = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
inline BOOL WINAPI SetFilePointerEx(HANDLE, LARGE_INTEGER, PLARGE_INTEGER, DWORD)
{
    SetLastError(ERROR_SEEK);
    return FALSE;
}
inline BOOL WINAPI GetFileSizeEx(HANDLE, PLARGE_INTEGER)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
inline BOOL WINAPI SetEndOfFile(HANDLE)
{
    SetLastError(ERROR_HANDLE_DISK_FULL);
    return FALSE;
}
inline BOOL WINAPI FlushFileBuffers(HANDLE)
{
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}
inline HANDLE WINAPI FindFirstFileW(LPCWSTR, LPWIN32_FIND_DATAW)
{
    SetLastError(ERROR_NOT_READY);
    return INVALID_HANDLE_VALUE;
}
inline BOOL WINAPI FindNextFileW(HANDLE, LPWIN32_FIND_DATAW)
{
    SetLastError(ERROR_CRC);
    return FALSE;
}
inline BOOL WINAPI RemoveDirectoryW(LPCWSTR)
{
    SetLastError(ERROR_DIR_NOT_EMPTY);
    return FALSE;
}
inline BOOL WINAPI MoveFileW(LPCWSTR, LPCWSTR)
{
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
}
inline BOOL WINAPI DeleteFileW(LPCWSTR)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
inline BOOL WINAPI CopyFileW(LPCWSTR, LPCWSTR, BOOL)
{
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
inline HMODULE WINAPI LoadLibraryW(LPCWSTR)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}
inline HRESULT WINAPI CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object)
{
    *object = nullptr;
    return E_OUTOFMEMORY;
}
}  // namespace Refuse

// While it lives, every block allocated on the creating thread is noted until it is given back;
// Live() counts those still out. Blocks allocated before it, or on other threads, are not noted.
class AllocationLedger {
public:
    AllocationLedger() : mAllocate("Allocate", Allocate), mFree("Free", Free)
    {
        sLive.clear();
        sLive.reserve(kMostLive);  // before anything is noted: noting never allocates
        sOverflow = false;
        sThread = GetCurrentThreadId();
    }
    ~AllocationLedger() { sThread = 0; }
    static size_t Live() { return sOverflow ? kMostLive + 1 : sLive.size(); }
    // From now on nothing more is noted; blocks given back still leave the ledger.
    static void StopNoting() { sThread = 0; }

private:
    static constexpr size_t kMostLive = 1 << 16;

    static void* __cdecl Allocate(std::size_t size)
    {
        void* block = std::malloc(size);
        if (block && sThread == GetCurrentThreadId()) {
            if (sLive.size() < kMostLive)
                sLive.push_back(block);
            else
                sOverflow = true;
        }
        return block;
    }
    static void __cdecl Free(void* block)
    {
        for (size_t i = sLive.size(); block && i-- > 0;)
            if (sLive[i] == block) {
                sLive[i] = sLive.back();
                sLive.pop_back();
                break;
            }
        std::free(block);
    }

    static inline DWORD sThread = 0;
    static inline std::vector<void*> sLive;
    static inline bool sOverflow = false;
    SystemCallOverride mAllocate;
    SystemCallOverride mFree;
};

// While it lives, the file calls of the table (TARN_FILE_SYSTEM_CALLS) made on the creating thread
// are counted, and the one numbered refuse (from 1; 0 refuses none) is refused by its Refuse::
// stand-in; every other call goes to the system. Calls() counts them, Refused() names the call
// refused (null while none was) and RefusedError() is the last error its stand-in set.
class FileCallFailure {
public:
    explicit FileCallFailure(int refuse)
    {
        sThread = GetCurrentThreadId();
        sRefuse = refuse;
        sCalls = 0;
        sRefused = nullptr;
        sRefusedError = 0;
#define TARN_TURN_CALL_OVERRIDE(name, result, convention, parameters, arguments, system)                     \
    mOverrides.push_back(std::make_unique<SystemCallOverride>(#name, Turn##name));
        TARN_FILE_SYSTEM_CALLS(TARN_TURN_CALL_OVERRIDE)
#undef TARN_TURN_CALL_OVERRIDE
    }
    ~FileCallFailure() { sThread = 0; }
    static int Calls() { return sCalls; }
    static const char* Refused() { return sRefused; }
    static DWORD RefusedError() { return sRefusedError; }

private:
    // Counts a call of the creating thread; true when it is the one to refuse.
    static bool Refuses(const char* name)
    {
        if (sThread != GetCurrentThreadId() || ++sCalls != sRefuse)
            return false;
        sRefused = name;
        return true;
    }

#define TARN_TURN_CALL(name, result, convention, parameters, arguments, system)                              \
    static result convention Turn##name parameters                                                           \
    {                                                                                                        \
        if (!Refuses(#name))                                                                                 \
            return SystemCall::System::name arguments;                                                       \
        const result refusal = Refuse::name arguments;                                                       \
        sRefusedError = GetLastError();                                                                      \
        return refusal;                                                                                      \
    }
    TARN_FILE_SYSTEM_CALLS(TARN_TURN_CALL)
#undef TARN_TURN_CALL

    static inline DWORD sThread = 0;
    static inline int sRefuse = 0;
    static inline int sCalls = 0;
    static inline const char* sRefused = nullptr;
    static inline DWORD sRefusedError = 0;
    std::vector<std::unique_ptr<SystemCallOverride>> mOverrides;
};

// What came of one run of an operation under FileCallFailure and an AllocationLedger.
struct RefusedRun {
    bool succeeded = false;
    int calls = 0;                  // file calls made
    const char* refused = nullptr;  // the call refused, if it came
    DWORD refusedError = 0;
    size_t leaked = 0;  // blocks the operation allocated and did not give back
};

// Runs operation (giving true on success) with its nth file call refused (0: none). Whatever the
// operation makes must be gone when it returns, so that the ledger sees what it leaked.
template <typename Operation>
RefusedRun RunRefusingFileCall(int n, Operation operation)
{
    RefusedRun run;
    AllocationLedger ledger;
    {
        FileCallFailure failure(n);
        run.succeeded = operation();
        run.calls = FileCallFailure::Calls();
        run.refused = FileCallFailure::Refused();
        run.refusedError = FileCallFailure::RefusedError();
    }
    // The one-entry conversion cache keeps the operation's last conversion until the next one.
    AllocationLedger::StopNoting();
    static const EncodedString sOtherText = EncodedString::CreateUTF16(L"cache", 5);
    ToUTF8(sOtherText);
    run.leaked = AllocationLedger::Live();
    return run;
}

// attempt(n) sets up, runs an operation with RunRefusingFileCall(n, ...), judges the run and gives
// its file-call count. It runs once with no call refused, then once for each call that first run
// made, with that call refused: every failure of every call of the operation, in one test.
template <typename Attempt>
void RefuseEachFileCallInTurn(Attempt attempt)
{
    const int calls = attempt(0);
    EXPECT_GT(calls, 0);
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("file call " + std::to_string(n) + " of " + std::to_string(calls) + " refused");
        attempt(n);
    }
}
