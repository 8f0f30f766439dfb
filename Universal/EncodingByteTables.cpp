#include "EncodingByteTables.h"
#include <windows.h>
#include <algorithm>
#include <cstring>
#include "EncodingTags.h"
#include "TextEncodingUtil.h"
#include "intmap.h"

namespace {

intmap<EncodingByteTables*>& TablesByTag()
{
    static auto* tables = new intmap<EncodingByteTables*>;
    return *tables;
}

// byte's character in codePage, cased by caseBuffer, as one byte of the same page; the byte itself
// when the page has no one-byte form for the result. CharUpperBuffA would read every page as the
// system's ANSI page, which gives another text's letters for any other page.
uint8_t CasedByte(uint32_t codePage, uint8_t byte, DWORD(WINAPI* caseBuffer)(LPWSTR, DWORD))
{
    const char in = static_cast<char>(byte);
    wchar_t unit;
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in, 1, &unit, 1) != 1)
        return byte;
    caseBuffer(&unit, 1);
    char out[4];
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &unit, 1, out, sizeof out, nullptr,
                            &usedDefault) != 1 ||
        usedDefault)
        return byte;
    return static_cast<uint8_t>(out[0]);
}

EncodingByteTables* BuildTables(uint32_t codePage)
{
    auto* tables = new EncodingByteTables{};
    for (int b = 0; b < 256; ++b) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b))) {
            tables->leadByte[b] = 1;
            tables->doubleByte = 1;
        }
    }
    if (tables->doubleByte)
        return tables;
    uint8_t order[256];
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        tables->upper[b] = CasedByte(codePage, byte, CharUpperBuffW);
        tables->lower[b] = CasedByte(codePage, byte, CharLowerBuffW);
        const char c = static_cast<char>(byte);
        WORD type = 0;
        if (GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &c, 1, &type) && (type & (C1_SPACE | C1_BLANK)))
            tables->charClass[b] = 1;
        order[b] = byte;
    }
    std::stable_sort(order, order + 256, [](uint8_t x, uint8_t y) {
        const char a = static_cast<char>(x), b = static_cast<char>(y);
        return CompareStringA(LOCALE_USER_DEFAULT, 0, &a, 1, &b, 1) == CSTR_LESS_THAN;
    });
    for (int place = 0; place < 256; ++place) {
        tables->collation[place] = order[place];
        tables->inverseCollation[order[place]] = static_cast<uint8_t>(place);
    }
    return tables;
}

}  // namespace

const EncodingByteTables* TablesForEncoding(uint32_t tag)
{
    if (tag == kEncodingUnknown)
        tag = SystemEncoding();
    EncodingByteTables* tables = nullptr;
    if (!TablesByTag().Find(tag, tables)) {
        const CodePageLookup lookup = TagToCodePage(tag);
        if (!lookup.valid)
            return nullptr;
        tables = BuildTables(lookup.codePage);
        TablesByTag().Insert(tag, tables);
    }
    return tables;
}
