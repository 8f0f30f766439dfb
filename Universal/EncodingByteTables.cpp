/*
 * Builds the byte tables of an encoding the first time its tag is asked for and hands out the same
 * block afterwards. TablesForEncoding resolves the unknown tag before the lookup, so it shares the
 * system encoding's block. Nothing here frees or replaces a block, so callers may keep the
 * pointer.
 */
#include "EncodingByteTables.h"
#include <algorithm>
#include <cstring>
#include "CodePages.h"
#include "EncodingTags.h"
#include "TextEncodingUtil.h"
#include "intmap.h"

namespace {

intmap<EncodingByteTables*>& TablesByTag()
{
    static auto* tables = new intmap<EncodingByteTables*>;
    return *tables;
}

EncodingByteTables* BuildTables(uint32_t codePage)
{
    auto* tables = new EncodingByteTables{};
    for (int b = 0; b < 256; ++b) {
        if (IsCodePageLeadByte(codePage, static_cast<uint8_t>(b))) {
            tables->leadByte[b] = 1;
            tables->doubleByte = 1;
        }
    }
    // The case tables stay zero from the value-initialisation, so ByteHasCase is false for every
    // byte of a double-byte encoding.
    if (tables->doubleByte)
        return tables;
    uint8_t order[256];
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        tables->upper[b] = CodePageCasedByte(codePage, byte, true);
        tables->lower[b] = CodePageCasedByte(codePage, byte, false);
        tables->charClass[b] = IsLocaleSpaceByte(byte) ? 1 : 0;
        order[b] = byte;
    }
    // Stable, so bytes that the locale ranks equal stay in numeric order.
    std::stable_sort(order, order + 256, LocaleSortsBefore);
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
