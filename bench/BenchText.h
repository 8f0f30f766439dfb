// Text for the benchmark programs: their command-line arguments arrive as UTF-8 and Windows takes
// UTF-16 paths.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring Wide(const char* text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(n - 1);
    return wide;
}
