// Whole files read into and written from memory, as the inspector's reports, results and cache
// use them. Paths are Windows paths.
#pragma once

#include <string>

// The file's bytes; false when it cannot be opened or read whole, or holds limit bytes or more.
bool ReadFileText(const std::wstring& path, std::string* text, int64_t limit = 256 << 20);
// Creates or replaces the file with text; false when not all of it was written.
bool WriteFileText(const std::wstring& path, const std::string& text);
