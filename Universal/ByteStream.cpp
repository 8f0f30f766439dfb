#include "ByteStream.h"

#include <bit>

bool ByteStream::WriteInt32(int32_t value)
{
    uint32_t bits = static_cast<uint32_t>(value);
    if (bigEndian)
        bits = __builtin_bswap32(bits);
    return Write(&bits, sizeof bits);
}

bool ByteStream::ReadInt32(int32_t& value)
{
    uint32_t bits = 0;
    uint32_t actual = 0;
    if (!Read(&bits, sizeof bits, actual) || actual != sizeof bits)
        return false;
    value = static_cast<int32_t>(bigEndian ? __builtin_bswap32(bits) : bits);
    return true;
}

bool ByteStream::WriteDouble(double value)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if (bigEndian && swapsDoubles)
        bits = __builtin_bswap64(bits);
    return Write(&bits, sizeof bits);
}

bool ByteStream::ReadDouble(double& value)
{
    uint64_t bits = 0;
    uint32_t actual = 0;
    if (!Read(&bits, sizeof bits, actual) || actual != sizeof bits)
        return false;
    value = std::bit_cast<double>(bigEndian && swapsDoubles ? __builtin_bswap64(bits) : bits);
    return true;
}
