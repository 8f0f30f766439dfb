#include "CodePages.h"

#include <windows.h>

int CodePageToUTF16(uint32_t codePage, const char* bytes, int length, wchar_t* out, int capacity)
{
    return MultiByteToWideChar(codePage, 0, bytes, length, out, capacity);
}

int UTF16ToCodePage(uint32_t codePage, const wchar_t* text, int units, char* out, int capacity)
{
    return WideCharToMultiByte(codePage, 0, text, units, out, capacity, nullptr, nullptr);
}

bool IsCodePageValid(uint32_t codePage) { return IsValidCodePage(codePage) != 0; }

uint32_t AnsiCodePage() { return GetACP(); }
