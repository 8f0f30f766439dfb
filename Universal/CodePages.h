// Code pages: the system's conversions between byte encodings and UTF-16, on which the text
// encoding layer (TextEncodingUtil) builds, and the few other text services of the system the
// string operations use (lead bytes, one-byte case forms, white space and collation). The product's implementation is CodePagesWin32.cpp,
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

// True when byte starts a double-byte character in codePage.
bool IsCodePageLeadByte(uint32_t codePage, uint8_t byte);

// byte's character in codePage in its capital (upper) or small form, as one byte of the same page;
// the byte itself when the page has no one-byte form for the result.
uint8_t CodePageCasedByte(uint32_t codePage, uint8_t byte, bool upper);

// True when the user's locale counts byte (in the ANSI page) as white space or a blank.
bool IsLocaleSpaceByte(uint8_t byte);

// True when the one-byte text a sorts before b in the user's locale.
bool LocaleSortsBefore(uint8_t a, uint8_t b);

// -1, 0 or 1: UTF-16 texts a and b in the user's locale's order, letter case ignored when asked;
// 0 for texts the locale counts as equal.
int LocaleCompareUTF16(const wchar_t* a, int aUnits, const wchar_t* b, int bUnits, bool ignoreCase);
