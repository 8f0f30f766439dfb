// Listing folders with the Win32 find calls, as the scan walks its folder and its packages.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

// A folder that is a link (junction or symbolic link), which walks do not enter.
inline bool IsLinkedFolder(const WIN32_FIND_DATAW& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Calls visit(found, path) for every entry of folder but "." and "..".
template <typename Visit>
void ListFolder(const std::wstring& folder, Visit visit)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0)
            visit(found, folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
