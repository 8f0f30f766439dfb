/*
 * Gives a test its own folder under the temporary directory and reads folder trees back as a map
 * that can be compared. The constructor builds a path from the process id and a static counter,
 * clears whatever is there and creates the folder; the destructor removes it and checks that it
 * has gone. RemoveTree and AddTree are the two recursive walks behind this. The static file
 * helpers add the long-path prefix themselves, so callers pass plain paths.
 */
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include "WideText.h"

#include <vector>

namespace {
void RemoveTree(const std::wstring& extended)
{
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW((extended + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring entry = extended + L"\\" + name;
            // Windows refuses to delete a read-only file or folder, so the attributes are reset
            // before either is tried.
            SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(entry);
            else
                DeleteFileW(entry.c_str());
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    // Only an empty folder can be removed, and an open search handle would keep it in use, so this
    // follows the loop and FindClose.
    RemoveDirectoryW(extended.c_str());
}

void AddTree(const std::wstring& folder, const std::wstring& prefix, Tree& tree)
{
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // A folder that cannot be searched adds nothing, so a missing folder and an empty one give the
    // same tree.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[prefix + name] = "<folder>";
            AddTree(path, prefix + name + L"\\", tree);
            continue;
        }
        // Share mode 0 makes the open fail while another handle to the file exists, which exposes
        // a handle left open by the code under test.
        const HANDLE unshared = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (unshared == INVALID_HANDLE_VALUE) {
            tree[prefix + name] = "<in use>";
            continue;
        }
        CloseHandle(unshared);
        // ReadFile puts the long-path prefix on, so the walk must be given paths without it.
        tree[prefix + name] = ScratchFolder::ReadFile(path);
    } while (FindNextFileW(search, &data));
    FindClose(search);
}
}

Tree TreeOf(const std::wstring& folder)
{
    Tree tree;
    AddTree(folder, L"", tree);
    return tree;
}

ScratchFolder::ScratchFolder()
{
    static int sequence = 0;
    wchar_t temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring base(temp, n);
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    // The long name, so that paths match what the code under test stores.
    wchar_t longName[MAX_PATH];
    if (GetLongPathNameW(base.c_str(), longName, MAX_PATH))
        base = longName;
    mPath =
        base + L"\\tarn-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++sequence);
    // A folder left by an earlier process with the same id would make CreateDirectoryW fail; if
    // there is none, RemoveTree does nothing.
    RemoveTree(Extended(mPath));
    MakeFolder(mPath);
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(Extended(mPath));
    EXPECT_FALSE(Exists(mPath)) << "scratch folder left behind";
}

std::wstring ScratchFolder::Extended(const std::wstring& path) { return L"\\\\?\\" + path; }

void ScratchFolder::WriteFile(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8Of(path);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ScratchFolder::ReadFile(const std::wstring& path)
{
    const HANDLE file = CreateFileW(Extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file the call succeeds with zero bytes read, so both conditions are needed
    // to stop.
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool ScratchFolder::Exists(const std::wstring& path)
{
    return GetFileAttributesW(Extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ScratchFolder::MakeFolder(const std::wstring& path)
{
    ASSERT_TRUE(CreateDirectoryW(Extended(path).c_str(), nullptr)) << Utf8Of(path) << " " << GetLastError();
}
