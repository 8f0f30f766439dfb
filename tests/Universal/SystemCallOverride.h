// Test helpers for the system-call table: a replacement for one call that lasts a scope, failing
// stand-ins for each Win32 call of the table, and allocation that fails on the test's own thread
// after a given number of successes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "SystemCalls.h"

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
