// Listing folders with the Win32 find calls, as the scan walks its folder and its packages.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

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

// Calls visit(found, path) for every entry below folder, depth first, and goes into each folder
// (never a linked one) for which it returns true. No more folders are listed once limit entries
// have been visited.
template <typename Visit>
void WalkFolder(const std::wstring& folder, size_t limit, Visit visit)
{
    std::vector<std::wstring> folders = {folder};
    size_t visited = 0;
    while (!folders.empty() && visited < limit) {
        const std::wstring current = std::move(folders.back());
        folders.pop_back();
        ListFolder(current, [&](const WIN32_FIND_DATAW& found, const std::wstring& path) {
            ++visited;
            if (visit(found, path) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkedFolder(found))
                folders.push_back(path);
        });
    }
}
