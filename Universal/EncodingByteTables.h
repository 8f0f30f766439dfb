// Per-encoding byte tables for the byte-level string routines: which bytes lead a double-byte
// character, each byte's capital and small form, collation order and white-space class. One block
// per tag, built on first use with the system's code-page and locale services (CodePages.h) and
// kept for the life of the process. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct EncodingByteTables {
    uint8_t leadByte[256];  // 1 for a byte that starts a double-byte character
    uint8_t upper[256];     // zero throughout for a double-byte encoding
    uint8_t lower[256];
    uint8_t inverseCollation[256];  // each byte's place in collation order
    uint8_t collation[256];         // the byte values in collation order
    uint8_t charClass[256];         // bit 0: white space
    uint8_t doubleByte;             // 1 when some byte is a lead byte
};
static_assert(offsetof(EncodingByteTables, upper) == 256);
static_assert(offsetof(EncodingByteTables, lower) == 512);
static_assert(offsetof(EncodingByteTables, inverseCollation) == 768);
static_assert(offsetof(EncodingByteTables, collation) == 1024);
static_assert(offsetof(EncodingByteTables, charClass) == 1280);
static_assert(offsetof(EncodingByteTables, doubleByte) == 1536);
static_assert(sizeof(EncodingByteTables) == 1537);

// The tables of tag (kEncodingUnknown stands for the system encoding); null, and no table made,
// when the tag has no valid code page: such an encoding counts as single-byte.
const EncodingByteTables* TablesForEncoding(uint32_t tag);

// A byte's capital and small forms are those of its character in the encoding's own code page,
// where the code page holds them as one byte; otherwise the byte itself.
inline bool ByteHasCase(const EncodingByteTables& tables, uint8_t byte)
{
    return tables.upper[byte] != tables.lower[byte];
}
