#include "ByteStream.h"

#include <bit>

namespace {
uint32_t Swapped(uint32_t bits) { return __builtin_bswap32(bits); }
uint64_t Swapped(uint64_t bits) { return __builtin_bswap64(bits); }

template <typename Bits>
bool WriteBits(ByteStream& stream, Bits bits, bool swap)
{
    if (swap)
        bits = Swapped(bits);
    return stream.Write(&bits, sizeof bits);
}

template <typename Bits>
bool ReadBits(ByteStream& stream, Bits& bits, bool swap)
{
    uint32_t actual = 0;
    if (!stream.Read(&bits, sizeof bits, actual) || actual != sizeof bits)
        return false;
    if (swap)
        bits = Swapped(bits);
    return true;
}
}

bool ByteStream::WriteInt32(int32_t value) { return WriteBits(*this, static_cast<uint32_t>(value), bigEndian); }

bool ByteStream::ReadInt32(int32_t& value)
{
    uint32_t bits = 0;
    if (!ReadBits(*this, bits, bigEndian))
        return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool ByteStream::WriteDouble(double value)
{
    return WriteBits(*this, std::bit_cast<uint64_t>(value), bigEndian && swapsDoubles);
}

bool ByteStream::ReadDouble(double& value)
{
    uint64_t bits = 0;
    if (!ReadBits(*this, bits, bigEndian && swapsDoubles))
        return false;
    value = std::bit_cast<double>(bits);
    return true;
}

void CopyStream(ByteStream& from, ByteStream& to)
{
    char block[4096];
    while (!from.IsEOF()) {
        uint32_t count = 0;
        if (!from.Read(block, sizeof block, count) || count == 0 || !to.Write(block, count))
            break;
    }
    to.Flush();
    from.Close();
    to.Close();
}
