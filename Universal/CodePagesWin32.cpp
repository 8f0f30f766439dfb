/*
 * Answers the text layer's questions about code pages and the user's locale by calling Windows
 * directly, and keeps no state between calls.
 */
#include "CodePages.h"

#include <windows.h>

int CodePageToUTF16(uint32_t codePage, const char* bytes, int length, wchar_t* out, int capacity)
{
    // Capacity 0 makes Windows return the size needed. A capacity that is merely too small gives
    // 0, not a shortened text, so ask for the size first.
    return MultiByteToWideChar(codePage, 0, bytes, length, out, capacity);
}

int UTF16ToCodePage(uint32_t codePage, const wchar_t* text, int units, char* out, int capacity)
{
    return WideCharToMultiByte(codePage, 0, text, units, out, capacity, nullptr, nullptr);
}

bool IsCodePageValid(uint32_t codePage) { return IsValidCodePage(codePage) != 0; }

uint32_t AnsiCodePage() { return GetACP(); }

bool IsCodePageLeadByte(uint32_t codePage, uint8_t byte) { return IsDBCSLeadByteEx(codePage, byte) != 0; }

// CharUpperBuffA would read every page as the system's ANSI page, which gives another text's
// letters for any other page: the byte goes through UTF-16 in its own page.
uint8_t CodePageCasedByte(uint32_t codePage, uint8_t byte, bool upper)
{
    const char in = static_cast<char>(byte);
    wchar_t unit;
    // A lead byte on its own is not a whole character; the strict flag makes the conversion fail,
    // and the byte comes back unchanged.
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in, 1, &unit, 1) != 1)
        return byte;
    if (upper)
        CharUpperBuffW(&unit, 1);
    else
        CharLowerBuffW(&unit, 1);
    char out[4];
    BOOL usedDefault = FALSE;
    // In page 1252, 0xE9 becomes U+00E9, then U+00C9, then 0xC9. Without the no-best-fit flag a
    // merely similar character could be taken for the cased form.
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &unit, 1, out, sizeof out, nullptr,
                            &usedDefault) != 1 ||
        usedDefault)
        return byte;
    return static_cast<uint8_t>(out[0]);
}

bool IsLocaleSpaceByte(uint8_t byte)
{
    const char c = static_cast<char>(byte);
    WORD type = 0;
    return GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &c, 1, &type) && (type & (C1_SPACE | C1_BLANK));
}

bool LocaleSortsBefore(uint8_t a, uint8_t b)
{
    const char x = static_cast<char>(a), y = static_cast<char>(b);
    return CompareStringA(LOCALE_USER_DEFAULT, 0, &x, 1, &y, 1) == CSTR_LESS_THAN;
}

int LocaleCompareUTF16(const wchar_t* a, int aUnits, const wchar_t* b, int bUnits, bool ignoreCase)
{
    const int order = CompareStringW(LOCALE_USER_DEFAULT, ignoreCase ? NORM_IGNORECASE : 0, a, aUnits, b, bUnits);
    // A failed comparison returns neither constant and so reads as equal.
    return order == CSTR_LESS_THAN ? -1 : order == CSTR_GREATER_THAN ? 1 : 0;
}
