/*
 * Supplies stringmap's default hash and equality; the hash folds ASCII case so that keys differing
 * just in case share a bucket.
 */
#include "stringmap.h"
#include "AsciiCase.h"
#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"

uint32_t StringMapHash(const EncodedString& key)
{
    uint32_t h = 0;
    for (uint32_t i = 0; i < key.Length(); ++i) {
        const auto byte = AsciiUpper(static_cast<unsigned char>(key.Data()[i]));
        // "ab" and "AB" both give 65 * 31 + 66 = 2081. Byte 0xC3 counts as -61, wrapping modulo
        // 2^32.
        h = h * 31 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(byte)));
    }
    return h;
}

bool StringMapKeysEqual(const EncodedString& a, const EncodedString& b) { return CompareNoCase(a, b) == 0; }

const StringMapOperations kStringMapOperations = {StringMapHash, StringMapKeysEqual};

void StringMapReportBadSize(int line) { PluginRuntimeError(kStringmapSource, line, "newSize > 0"); }
