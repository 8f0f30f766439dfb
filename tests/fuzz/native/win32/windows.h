// The few Win32 declarations the fuzzed code needs, for the native fuzz build only: the data file
// calls over POSIX files (a handle is a file descriptor plus one, the calls do what their Windows
// namesakes do for a plain file), the UTF-8 conversions over the native code pages (CodePages.h),
// the types and limits the inspector's headers name, and GetLastError, which gives the Windows code
// of the last failure. The other calls the fuzzed code names, which no target makes, refuse with
// ERROR_NOT_SUPPORTED.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CodePages.h"

#define WINAPI
#define __cdecl
#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using ULONGLONG = uint64_t;
using UINT = unsigned;
using HRESULT = int32_t;
using HANDLE = void*;
using HMODULE = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;
union LARGE_INTEGER {
    int64_t QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
struct WIN32_FIND_DATAW;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
constexpr DWORD GENERIC_READ = 0x80000000, GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 1, FILE_SHARE_WRITE = 2, FILE_SHARE_DELETE = 4;
constexpr DWORD CREATE_ALWAYS = 2, OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80, FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD FILE_BEGIN = 0, FILE_CURRENT = 1;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5, ERROR_INVALID_HANDLE = 6, ERROR_GEN_FAILURE = 31,
                ERROR_NOT_SUPPORTED = 50, ERROR_INVALID_PARAMETER = 87, ERROR_INSUFFICIENT_BUFFER = 122;

namespace win32_stand_in {

inline DWORD& LastError()
{
    static thread_local DWORD error = 0;
    return error;
}

inline BOOL Failed()
{
    LastError() = errno == ENOENT   ? ERROR_FILE_NOT_FOUND
                  : errno == EACCES ? ERROR_ACCESS_DENIED
                  : errno == EBADF  ? ERROR_INVALID_HANDLE
                  : errno == EINVAL ? ERROR_INVALID_PARAMETER
                                    : ERROR_GEN_FAILURE;
    return FALSE;
}

inline int Descriptor(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1; }

}  // namespace win32_stand_in

inline DWORD GetLastError() { return win32_stand_in::LastError(); }

inline HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                          HANDLE)
{
    std::string path;
    for (; *name; ++name)
        path += static_cast<char>(*name);  // the paths used here are ASCII
    const int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    const int descriptor =
        open(path.c_str(), mode | (disposition == CREATE_ALWAYS ? O_CREAT | O_TRUNC : 0), 0600);
    if (descriptor < 0) {
        win32_stand_in::Failed();
        return INVALID_HANDLE_VALUE;
    }
    if (flags & FILE_FLAG_DELETE_ON_CLOSE)
        unlink(path.c_str());
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor + 1));
}

inline BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED)
{
    const ssize_t n = ::read(win32_stand_in::Descriptor(file), buffer, count);
    *read = n > 0 ? static_cast<DWORD>(n) : 0;
    return n >= 0 ? TRUE : win32_stand_in::Failed();
}

inline BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED)
{
    const ssize_t n = ::write(win32_stand_in::Descriptor(file), buffer, count);
    *written = n > 0 ? static_cast<DWORD>(n) : 0;
    return n >= 0 ? TRUE : win32_stand_in::Failed();
}

inline BOOL CloseHandle(HANDLE file) { return close(win32_stand_in::Descriptor(file)) == 0 ? TRUE : win32_stand_in::Failed(); }

inline BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER at, DWORD method)
{
    const off_t offset = lseek(win32_stand_in::Descriptor(file), static_cast<off_t>(to.QuadPart),
                               method == FILE_CURRENT ? SEEK_CUR : SEEK_SET);
    if (offset < 0)
        return win32_stand_in::Failed();
    if (at)
        at->QuadPart = offset;
    return TRUE;
}

inline BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    struct stat status;
    if (fstat(win32_stand_in::Descriptor(file), &status) != 0)
        return win32_stand_in::Failed();
    size->QuadPart = status.st_size;
    return TRUE;
}

inline BOOL SetEndOfFile(HANDLE file)
{
    const int descriptor = win32_stand_in::Descriptor(file);
    const off_t at = lseek(descriptor, 0, SEEK_CUR);
    return at >= 0 && ftruncate(descriptor, at) == 0 ? TRUE : win32_stand_in::Failed();
}

inline BOOL FlushFileBuffers(HANDLE) { return TRUE; }

namespace win32_stand_in {

// What a refused call answers: value, with ERROR_NOT_SUPPORTED as the last error.
template <typename T>
T Refused(T value)
{
    LastError() = ERROR_NOT_SUPPORTED;
    return value;
}

}  // namespace win32_stand_in

inline DWORD GetTempPathW(DWORD, LPWSTR) { return win32_stand_in::Refused<DWORD>(0); }
inline UINT GetTempFileNameW(LPCWSTR, LPCWSTR, UINT, LPWSTR) { return win32_stand_in::Refused<UINT>(0); }
inline BOOL CreateDirectoryW(LPCWSTR, LPSECURITY_ATTRIBUTES) { return win32_stand_in::Refused<BOOL>(FALSE); }
inline HMODULE LoadLibraryW(LPCWSTR) { return win32_stand_in::Refused<HMODULE>(nullptr); }
inline HANDLE FindFirstFileW(LPCWSTR, LPWIN32_FIND_DATAW) { return win32_stand_in::Refused(INVALID_HANDLE_VALUE); }
inline BOOL FindNextFileW(HANDLE, LPWIN32_FIND_DATAW) { return win32_stand_in::Refused<BOOL>(FALSE); }
inline BOOL RemoveDirectoryW(LPCWSTR) { return win32_stand_in::Refused<BOOL>(FALSE); }
inline BOOL MoveFileW(LPCWSTR, LPCWSTR) { return win32_stand_in::Refused<BOOL>(FALSE); }
inline BOOL DeleteFileW(LPCWSTR) { return win32_stand_in::Refused<BOOL>(FALSE); }
inline BOOL CopyFileW(LPCWSTR, LPCWSTR, BOOL) { return win32_stand_in::Refused<BOOL>(FALSE); }

constexpr UINT CP_UTF8 = 65001;

namespace win32_stand_in {

// What a conversion with a bad argument answers: 0, with ERROR_INVALID_PARAMETER.
inline int BadArgument()
{
    LastError() = ERROR_INVALID_PARAMETER;
    return 0;
}

// The converted text of a conversion, or only its length for capacity 0; 0 with
// ERROR_INSUFFICIENT_BUFFER when it does not fit.
template <typename Convert>
int Delivered(Convert convert, int capacity)
{
    const int needed = convert(0);
    if (capacity == 0 || needed == 0)
        return needed;
    if (capacity < needed) {
        LastError() = ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    return convert(capacity);
}

}  // namespace win32_stand_in

// UTF-8 only, without flags (ill-formed input becomes U+FFFD, as there); length -1 counts up to
// and with the terminating zero; no input at all is a bad argument, as there.
inline int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int length, wchar_t* out,
                               int capacity)
{
    if (codePage != CP_UTF8 || flags != 0)
        return win32_stand_in::Refused(0);
    if (!bytes || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !out))
        return win32_stand_in::BadArgument();
    if (length == -1)
        length = static_cast<int>(std::strlen(bytes)) + 1;
    return win32_stand_in::Delivered(
        [&](int room) { return CodePageToUTF16(CP_UTF8, bytes, length, out, room); }, capacity);
}

// UTF-16 to UTF-8, as above (an unpaired surrogate becomes U+FFFD); for UTF-8 the default
// character and its flag must be null.
inline int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* text, int units, char* out,
                               int capacity, const char* defaultChar, BOOL* usedDefault)
{
    if (codePage != CP_UTF8 || flags != 0)
        return win32_stand_in::Refused(0);
    if (!text || units == 0 || units < -1 || capacity < 0 || (capacity > 0 && !out) || defaultChar ||
        usedDefault)
        return win32_stand_in::BadArgument();
    if (units == -1)
        units = static_cast<int>(std::char_traits<wchar_t>::length(text)) + 1;
    return win32_stand_in::Delivered(
        [&](int room) { return UTF16ToCodePage(CP_UTF8, text, units, out, room); }, capacity);
}
