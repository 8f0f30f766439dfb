// System calls: the Win32 calls whose failures this code reports or turns into a result, and the
// allocation behind operator new, each reached through one table so that a test can put its own
// function in place of one and reach every failure path.
//
//     const DWORD units = SystemCall::GetTempPathW(MAX_PATH, buffer);
//
// Every entry starts empty, which means the system's own function; the table is zero-initialised,
// so it is usable before any constructor of this library has run (operator new is called from
// static constructors). A replacement must have the call's exact type, calling convention
// included, and should set the last error as the call it stands for would. Not thread-safe:
// replacements are made by a test while nothing else runs in this library.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <cstddef>
#include <cstdlib>

// X(name, result, calling convention, (parameters), (arguments), the system's function)
#define TARN_SYSTEM_CALLS(X)                                                                                 \
    X(GetTempPathW, DWORD, WINAPI, (DWORD length, LPWSTR buffer), (length, buffer), ::GetTempPathW)          \
    X(GetTempFileNameW, UINT, WINAPI, (LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR name),            \
      (folder, prefix, unique, name), ::GetTempFileNameW)                                                    \
    X(CreateFileW, HANDLE, WINAPI,                                                                           \
      (LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,           \
       DWORD flags, HANDLE templateFile),                                                                    \
      (name, access, share, security, disposition, flags, templateFile), ::CreateFileW)                      \
    X(CreateDirectoryW, BOOL, WINAPI, (LPCWSTR name, LPSECURITY_ATTRIBUTES security), (name, security),      \
      ::CreateDirectoryW)                                                                                    \
    X(LoadLibraryW, HMODULE, WINAPI, (LPCWSTR name), (name), ::LoadLibraryW)                                 \
    X(CoCreateInstance, HRESULT, WINAPI,                                                                     \
      (REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID * object),               \
      (classId, outer, context, interfaceId, object), ::CoCreateInstance)                                    \
    /* operator new's source of memory: null means out of memory */                                          \
    X(Allocate, void*, __cdecl, (std::size_t size), (size), std::malloc)

enum class SystemCallId : unsigned {
#define TARN_SYSTEM_CALL_ID(name, result, convention, parameters, arguments, system) name,
    TARN_SYSTEM_CALLS(TARN_SYSTEM_CALL_ID)
#undef TARN_SYSTEM_CALL_ID
        Count
};

// The replacement in place for a call; null while the system's own function serves.
void* SystemCallReplacement(SystemCallId id);

// Puts replacement in place of the named call; null puts the system's own function back. False,
// and nothing changed, for a name the table does not hold.
bool SetSystemCall(const char* name, void* replacement);
// Puts the system's own function back for every call.
void ResetSystemCalls();

namespace SystemCall {
#define TARN_SYSTEM_CALL_WRAPPER(name, result, convention, parameters, arguments, system)                    \
    using name##Function = result(convention*) parameters;                                                   \
    inline result name parameters                                                                            \
    {                                                                                                        \
        if (auto replacement = reinterpret_cast<name##Function>(SystemCallReplacement(SystemCallId::name)))  \
            return replacement arguments;                                                                    \
        return system arguments;                                                                             \
    }
TARN_SYSTEM_CALLS(TARN_SYSTEM_CALL_WRAPPER)
#undef TARN_SYSTEM_CALL_WRAPPER
}  // namespace SystemCall
