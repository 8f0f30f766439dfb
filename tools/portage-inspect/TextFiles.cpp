/*
 * Reads and writes whole files in one call each through Win32 handles, reporting failure as false
 * without a reason.
 */
#include "TextFiles.h"

#include <windows.h>

bool ReadFileText(const std::wstring& path, std::string* text, int64_t limit)
{
    // Sharing is for reading only, so the open fails while another process has the file open for
    // writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool good = GetFileSizeEx(file, &size) && size.QuadPart < limit;
    if (good) {
        text->resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file needs no read. When a read fails, text has already been resized, so its
        // content means nothing after false.
        good = text->empty() ||
               (ReadFile(file, text->data(), static_cast<DWORD>(text->size()), &read, nullptr) &&
                read == text->size());
    }
    CloseHandle(file);
    return good;
}

bool WriteFileText(const std::wstring& path, const std::string& text)
{
    // CREATE_ALWAYS empties an existing file at once, so a failed write does not leave the old
    // content.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool good = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                      written == text.size();
    // The close comes first in the condition so that it happens even when the write failed.
    return CloseHandle(file) && good;
}
