// A fresh folder under the Windows temporary folder for one test, removed with everything in it
// (read-only entries and long paths included) when the test ends. Built on Win32 directly, so
// that setting up and cleaning up does not depend on the code under test.
#pragma once

#include <windows.h>

#include <map>
#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path without a trailing backslash.
    const std::wstring& Path() const { return mPath; }
    std::wstring operator/(const std::wstring& name) const { return mPath + L"\\" + name; }

    // Writes a file (any length of path) with the given bytes.
    static void WriteFile(const std::wstring& path, const std::string& bytes);
    static std::string ReadFile(const std::wstring& path);
    static bool Exists(const std::wstring& path);
    static void MakeFolder(const std::wstring& path);
    // The path in the form every Win32 file call takes whatever its length.
    static std::wstring Extended(const std::wstring& path);

private:
    std::wstring mPath;
};

// Every entry below folder as "relative\path" -> its bytes ("<folder>" for a folder, "<in use>"
// for a file something still holds open), read with Win32 directly.
using Tree = std::map<std::wstring, std::string>;
Tree TreeOf(const std::wstring& folder);
