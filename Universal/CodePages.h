// Code pages: the system's conversions between byte encodings and UTF-16, on which the text
// encoding layer (TextEncodingUtil) builds. The product's implementation is CodePagesWin32.cpp,
// over MultiByteToWideChar and WideCharToMultiByte with no flags (malformed input and characters a
// page cannot hold are replaced as Windows replaces them); a build without Windows links one of
// its own instead, so the text layer compiles unchanged everywhere.
#pragma once

#include <cstdint>

static_assert(sizeof(wchar_t) == 2, "UTF-16 text is held in wchar_t units");

// Converts length bytes in codePage to UTF-16. With capacity 0 only the number of units is
// returned; otherwise at most capacity units are written and their number returned. 0 when the
// page cannot convert or the text converts to nothing.
int CodePageToUTF16(uint32_t codePage, const char* bytes, int length, wchar_t* out, int capacity);

// Converts units UTF-16 units to bytes in codePage, in the same way.
int UTF16ToCodePage(uint32_t codePage, const wchar_t* text, int units, char* out, int capacity);

// True when the system can convert codePage.
bool IsCodePageValid(uint32_t codePage);

// The system's ANSI code page.
uint32_t AnsiCodePage();
