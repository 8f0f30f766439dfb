// Little-endian field readers for byte layouts fixed by file formats (zip records, bitmap headers).
// The caller has already checked that the bytes are there; these only assemble the value, so they
// work at any alignment and on any host byte order.
#pragma once

#include <cstdint>

inline uint16_t ReadLittleEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}
