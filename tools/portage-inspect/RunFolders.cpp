/*
 * Creates uniquely named temporary folders and deletes them again, including those left by
 * processes that are gone. The name is the only record of the owner: MakeRunFolder writes the
 * process id and creation time into it, and ParseName must accept exactly that form, so the two
 * change together. RemoveDeadRunFolders passes each parsed name to StillRunning and hands the
 * folders of dead owners to RemoveRunFolder, the same routine that serves a caller removing its
 * own folder.
 */
#include "RunFolders.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

constexpr wchar_t kPrefix[] = L"portage-inspect-";
constexpr size_t kPrefixLength = sizeof kPrefix / sizeof kPrefix[0] - 1;

uint64_t CreationTime(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::wstring TempFolder()
{
    wchar_t temp[MAX_PATH] = {};
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, hence the test against MAX_PATH.
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(temp, length);
}

// Whether text is a number of 1 to mostDigits digits in base 10 or 16 (upper-case letters).
bool IsNumber(const std::wstring& text, int base, size_t mostDigits)
{
    if (text.empty() || text.size() > mostDigits)
        return false;
    for (wchar_t c : text)
        if (!(c >= L'0' && c <= L'9') && !(base == 16 && c >= L'A' && c <= L'F'))
            return false;
    return true;
}

// The process id and creation time a run folder's name holds; the time is 0 in names of the form
// "portage-inspect-<process id>-<sequence>", which older runs made. False for any other name.
bool ParseName(const std::wstring& name, DWORD* id, uint64_t* created)
{
    // The search pattern in RemoveDeadRunFolders matches without regard to case, so the exact
    // prefix is checked here.
    if (name.compare(0, kPrefixLength, kPrefix) != 0)
        return false;
    // Starts with one empty field, and each hyphen opens another: "portage-inspect-12-7" gives 12
    // and 7, while a doubled hyphen gives an empty field, which is refused below.
    std::vector<std::wstring> fields(1);
    for (size_t i = kPrefixLength; i < name.size(); ++i) {
        if (name[i] == L'-')
            fields.emplace_back();
        else
            fields.back().push_back(name[i]);
    }
    const bool timed = fields.size() == 3;
    if ((fields.size() != 2 && !timed) || !IsNumber(fields.front(), 10, 10) ||
        !IsNumber(fields.back(), 10, 10) ||
        (timed && (fields[1].size() != 16 || !IsNumber(fields[1], 16, 16))))
        return false;
    const unsigned long long pid = wcstoull(fields.front().c_str(), nullptr, 10);
    // Ten digits can exceed 32 bits: 4294967295 passes, 4294967296 would wrap to process 0 in the
    // cast.
    if (pid > 0xFFFFFFFFu)
        return false;
    *id = static_cast<DWORD>(pid);
    *created = timed ? wcstoull(fields[1].c_str(), nullptr, 16) : 0;
    return true;
}

// Whether the process that made a folder of this id and creation time (0: any) still runs; a
// process that cannot be asked counts as running.
bool StillRunning(DWORD id, uint64_t created)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    // OpenProcess gives this error for an id no process has; others, such as access denied, do not
    // show that the process is gone.
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD status = 0;
    // An ended process can still be opened while someone holds a handle to it, so its exit status
    // is checked too. The creation time tells a reused id from the owner.
    const bool running = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE &&
                         (created == 0 || CreationTime(process) == created);
    CloseHandle(process);
    return running;
}

}  // namespace

std::wstring MakeRunFolder()
{
    static unsigned sequence = 0;
    const std::wstring temp = TempFolder();
    if (temp.empty())
        return {};
    wchar_t stem[64];
    // The time is padded to 16 upper-case hex digits, the only width and case ParseName takes. If
    // it could not be read it is 0, and StillRunning then goes by the id alone.
    swprintf(stem, 64, L"%ls%lu-%016llX-", kPrefix, static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<unsigned long long>(CreationTime(GetCurrentProcess())));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring folder = temp + stem + std::to_wstring(++sequence);
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        // Only a taken name is worth another sequence number; other errors would likely repeat.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

void RemoveRunFolder(const std::wstring& folder)
{
    if (folder.empty())
        return;
    // Depth first with a list instead of recursion; a folder is removed once its entries are.
    struct Level {
        std::wstring folder;
        bool listed = false;
    };
    std::vector<Level> levels = {{folder}};
    while (!levels.empty()) {
        // A folder is met twice: first it is listed and its subfolders go on top of it, then, once
        // those are popped, it is removed.
        if (levels.back().listed) {
            RemoveDirectoryW(levels.back().folder.c_str());
            levels.pop_back();
            continue;
        }
        levels.back().listed = true;
        // A copy, because the push_back below may move the elements of levels.
        const std::wstring current = levels.back().folder;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((current + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
                continue;
            const std::wstring path = current + L"\\" + found.cFileName;
            // DeleteFileW refuses a file that is read-only.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW(path.c_str());
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveDirectoryW(path.c_str());  // the link itself, never what it points at
            else
                levels.push_back({path});
        } while (FindNextFileW(search, &found));
        // An open search handle would keep the folder from being removed.
        FindClose(search);
    }
}

int RemoveDeadRunFolders()
{
    const std::wstring temp = TempFolder();
    if (temp.empty())
        return 0;
    int removed = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((temp + kPrefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        DWORD id = 0;
        uint64_t created = 0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            ParseName(found.cFileName, &id, &created) && !StillRunning(id, created)) {
            RemoveRunFolder(temp + found.cFileName);
            ++removed;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}
