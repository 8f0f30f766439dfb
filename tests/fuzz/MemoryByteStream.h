// A read-only ByteStream over bytes in memory, which it does not own, for the fuzz targets: the
// parsers read it exactly as they read a file.
#pragma once

#include <algorithm>
#include <cstring>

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
