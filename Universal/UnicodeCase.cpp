/*
 * Changes the case of single characters through two maps over kCaseTable, both built at the first
 * lookup, and tells which characters are white space.
 */
#include "UnicodeCase.h"
#include "intmap.h"

namespace {

struct CaseMaps {
    intmap<uint32_t> lower;  // character -> pair index
    intmap<uint32_t> upper;  // folded form -> pair index

    CaseMaps()
    {
        // Walking from the last pair to the first leaves the lowest index for a shared folded form.
        for (uint32_t i = kCaseTableSize; i-- > 0;) {
            lower.Insert(kCaseTable[i].character, i);
            upper.Insert(kCaseTable[i].folded, i);
        }
        // Must follow the loop above: it looks capitals up in the finished lower map and
        // overwrites the pair chosen for their folded form.
        for (const UpperPreference& preference : kUpperPreferences) {
            uint32_t index;
            if (lower.Find(preference.capital, index))
                upper.Insert(preference.folded, index);
        }
    }
};

const CaseMaps& Maps()
{
    // Never deleted, so lookups made during process exit still find the maps.
    static const CaseMaps* maps = new CaseMaps;
    return *maps;
}

}  // namespace

uint32_t UnicodeUpper(uint32_t c)
{
    uint32_t index;
    // Characters above 0xFFFF are not looked up and come back unchanged.
    if (c <= 0xFFFF && Maps().upper.Find(c, index))
        return kCaseTable[index].character;
    return c;
}

uint32_t UnicodeLower(uint32_t c)
{
    uint32_t index;
    if (c <= 0xFFFF && Maps().lower.Find(c, index))
        return kCaseTable[index].folded;
    return c;
}

bool IsUnicodeWhiteSpace(uint32_t c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
