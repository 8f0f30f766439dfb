/*
 * Builds typed reads and writes on the virtual Read and Write, and copies one stream into another.
 * Each typed helper reduces its value to an unsigned integer of the same size, so one template per
 * direction does both the swapping and the transfer. A swap yields big-endian bytes because the
 * machine's own order is little-endian.
 */
#include "ByteStream.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace {
uint32_t Swapped(uint32_t bits) { return __builtin_bswap32(bits); }
uint64_t Swapped(uint64_t bits) { return __builtin_bswap64(bits); }

template <typename Bits>
bool WriteBits(ByteStream& stream, Bits bits, bool swap)
{
    // WriteInt32(1) with bigEndian set turns 0x00000001 into 0x01000000, which lies in memory as
    // 00 00 00 01.
    if (swap)
        bits = Swapped(bits);
    return stream.Write(&bits, sizeof bits);
}

template <typename Bits>
bool ReadBits(ByteStream& stream, Bits& bits, bool swap)
{
    uint32_t actual = 0;
    // A short read fails without putting the position back; the caller's value stays untouched.
    if (!stream.Read(&bits, sizeof bits, actual) || actual != sizeof bits)
        return false;
    if (swap)
        bits = Swapped(bits);
    return true;
}
}

bool ByteStream::WriteInt32(int32_t value)
{
    return WriteBits(*this, static_cast<uint32_t>(value), bigEndian);
}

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

bool CopyStream(ByteStream& from, ByteStream& to)
{
    constexpr uint32_t kBlockSize = 256 * 1024;
    const int64_t position = from.Position();
    const int64_t length = from.Length();
    bool complete = position >= 0 && length >= position;
    int64_t left = complete ? length - position : 0;
    // An empty rest needs no block and succeeds without a write.
    std::unique_ptr<uint8_t[]> block(left > 0 ? new (std::nothrow) uint8_t[kBlockSize] : nullptr);
    complete = complete && (left == 0 || block);
    while (complete && left > 0) {
        // With full reads, a rest of 600 KiB goes in blocks of 256, 256 and 88 KiB.
        const uint32_t wanted = static_cast<uint32_t>(std::min<int64_t>(left, kBlockSize));
        uint32_t count = 0;
        complete = from.Read(block.get(), wanted, count) && count > 0 && count <= wanted &&
                   to.Write(block.get(), count);
        left -= count;
    }
    from.Close();
    to.Close();
    return complete;
}
