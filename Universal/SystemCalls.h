// System calls: the Win32 calls whose failures this code reports or turns into a result, and the
// allocation and release of memory behind every allocation of the library (operator new and delete
// included), each reached through one table so that a test can put its own function in place of
// one and reach every failure path.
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
#include <cstring>

// X(name, result, calling convention, (parameters), (arguments), the system's function)
//
// The calls that read, write, find, make or remove files and folders:
#define TARN_FILE_SYSTEM_CALLS(X)                                                                            \
    X(GetTempFileNameW, UINT, WINAPI, (LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR name),            \
      (folder, prefix, unique, name), ::GetTempFileNameW)                                                    \
    X(CreateFileW, HANDLE, WINAPI,                                                                           \
      (LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,           \
       DWORD flags, HANDLE templateFile),                                                                    \
      (name, access, share, security, disposition, flags, templateFile), ::CreateFileW)                      \
    X(ReadFile, BOOL, WINAPI, (HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlap), \
      (file, buffer, count, done, overlap), ::ReadFile)                                                      \
    X(WriteFile, BOOL, WINAPI,                                                                               \
      (HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlap),                        \
      (file, buffer, count, done, overlap), ::WriteFile)                                                     \
    X(SetFilePointerEx, BOOL, WINAPI,                                                                        \
      (HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER at, DWORD method), (file, distance, at, method),  \
      ::SetFilePointerEx)                                                                                    \
    X(GetFileSizeEx, BOOL, WINAPI, (HANDLE file, PLARGE_INTEGER size), (file, size), ::GetFileSizeEx)        \
    X(SetEndOfFile, BOOL, WINAPI, (HANDLE file), (file), ::SetEndOfFile)                                     \
    X(FlushFileBuffers, BOOL, WINAPI, (HANDLE file), (file), ::FlushFileBuffers)                             \
    X(FindFirstFileW, HANDLE, WINAPI, (LPCWSTR pattern, LPWIN32_FIND_DATAW data), (pattern, data),           \
      ::FindFirstFileW)                                                                                      \
    X(FindNextFileW, BOOL, WINAPI, (HANDLE search, LPWIN32_FIND_DATAW data), (search, data),                 \
      ::FindNextFileW)                                                                                       \
    X(CreateDirectoryW, BOOL, WINAPI, (LPCWSTR name, LPSECURITY_ATTRIBUTES security), (name, security),      \
      ::CreateDirectoryW)                                                                                    \
    X(RemoveDirectoryW, BOOL, WINAPI, (LPCWSTR name), (name), ::RemoveDirectoryW)                            \
    X(MoveFileW, BOOL, WINAPI, (LPCWSTR from, LPCWSTR to), (from, to), ::MoveFileW)                          \
    X(DeleteFileW, BOOL, WINAPI, (LPCWSTR name), (name), ::DeleteFileW)                                      \
    X(CopyFileW, BOOL, WINAPI, (LPCWSTR from, LPCWSTR to, BOOL failIfExists), (from, to, failIfExists),      \
      ::CopyFileW)

// Every call of the table:
#define TARN_SYSTEM_CALLS(X)                                                                                 \
    TARN_FILE_SYSTEM_CALLS(X)                                                                                \
    X(GetTempPathW, DWORD, WINAPI, (DWORD length, LPWSTR buffer), (length, buffer), ::GetTempPathW)          \
    X(LoadLibraryW, HMODULE, WINAPI, (LPCWSTR name), (name), ::LoadLibraryW)                                 \
    X(CoCreateInstance, HRESULT, WINAPI,                                                                     \
      (REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID * object),               \
      (classId, outer, context, interfaceId, object), ::CoCreateInstance)                                    \
    /* every allocation of the library, operator new's included: null means out of memory */                 \
    X(Allocate, void*, __cdecl, (std::size_t size), (size), std::malloc)                                     \
    /* gives back what Allocate gave (operator delete's included); null does nothing */                      \
    X(Free, void, __cdecl, (void* block), (block), std::free)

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

// SystemCall::Name calls the replacement in place, or the system's own function, which
// SystemCall::System::Name calls always (for replacements that pass calls on).
namespace SystemCall {
#define TARN_SYSTEM_CALL_WRAPPER(name, result, convention, parameters, arguments, system)                    \
    using name##Function = result(convention*) parameters;                                                   \
    namespace System {                                                                                       \
    inline result name parameters { return system arguments; }                                               \
    }                                                                                                        \
    inline result name parameters                                                                            \
    {                                                                                                        \
        if (auto replacement = reinterpret_cast<name##Function>(SystemCallReplacement(SystemCallId::name)))  \
            return replacement arguments;                                                                    \
        return System::name arguments;                                                                       \
    }
TARN_SYSTEM_CALLS(TARN_SYSTEM_CALL_WRAPPER)
#undef TARN_SYSTEM_CALL_WRAPPER

// count elements of size bytes each, zero-filled, from Allocate (given back with Free); null when
// out of memory or when count * size does not fit in a size_t.
inline void* AllocateZeroed(std::size_t count, std::size_t size)
{
    if (size != 0 && count > static_cast<std::size_t>(-1) / size)
        return nullptr;
    const std::size_t bytes = count * size;
    void* block = Allocate(bytes != 0 ? bytes : 1);
    if (block)
        std::memset(block, 0, bytes);
    return block;
}
}  // namespace SystemCall
