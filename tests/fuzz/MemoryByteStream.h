// ByteStreams over bytes in memory for the fuzz targets: the parsers read them exactly as they
// read a file. MemoryByteStream reads bytes it does not own.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "ByteStream.h"

class MemoryByteStream final : public ByteStream {
public:
    MemoryByteStream(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override
    {
        const size_t left = mPosition < mSize ? mSize - mPosition : 0;
        actual = static_cast<uint32_t>(std::min<size_t>(count, left));
        if (actual)
            std::memcpy(buffer, mData + mPosition, actual);
        mPosition += actual;
        return true;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Close() override { return true; }
    bool IsEOF() override { return mPosition >= mSize; }
    bool Seek(int64_t position) override
    {
        if (position < 0)
            return false;
        mPosition = static_cast<uint64_t>(position);
        return true;
    }
    int64_t Length() override { return static_cast<int64_t>(mSize); }
    bool SetLength(int64_t) override { return false; }
    int64_t Position() override { return static_cast<int64_t>(mPosition); }

private:
    const uint8_t* mData;
    size_t mSize;
    uint64_t mPosition = 0;
};

// A stream that owns a copy of the bytes and takes writes and new lengths, for parsers that may
// write to what they open (a volume repairs its block map).
class GrowableByteStream final : public ByteStream {
public:
    GrowableByteStream(const uint8_t* data, size_t size) : mBytes(data, data + size) {}

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override
    {
        const size_t left = mPosition < mBytes.size() ? mBytes.size() - mPosition : 0;
        actual = static_cast<uint32_t>(std::min<size_t>(count, left));
        if (actual)
            std::memcpy(buffer, mBytes.data() + mPosition, actual);
        mPosition += actual;
        return true;
    }
    // Growth is bounded so that a volume cannot make a fuzz run exhaust memory.
    bool Write(const void* buffer, uint32_t count) override
    {
        if (mPosition + count > kLargest)
            return false;
        if (mPosition + count > mBytes.size())
            mBytes.resize(static_cast<size_t>(mPosition + count));
        if (count)
            std::memcpy(mBytes.data() + mPosition, buffer, count);
        mPosition += count;
        return true;
    }
    bool Close() override { return true; }
    bool IsEOF() override { return mPosition >= mBytes.size(); }
    bool Seek(int64_t position) override
    {
        if (position < 0)
            return false;
        mPosition = static_cast<uint64_t>(position);
        return true;
    }
    int64_t Length() override { return static_cast<int64_t>(mBytes.size()); }
    bool SetLength(int64_t length) override
    {
        if (length < 0 || uint64_t(length) > kLargest)
            return false;
        mBytes.resize(static_cast<size_t>(length));
        return true;
    }
    int64_t Position() override { return static_cast<int64_t>(mPosition); }

private:
    static constexpr uint64_t kLargest = 64u << 20;
    std::vector<uint8_t> mBytes;
    uint64_t mPosition = 0;
};
