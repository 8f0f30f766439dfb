// MemoryStream: a ByteStream over bytes it holds itself. Readers of untrusted formats are tested
// and fuzzed through it, small files read whole can be handed on as a stream, and volumes can be
// built or checked without a file. Read-only unless made writable: then writing grows the bytes
// and positions past the end may be written, the gap filled with zeros. Seeking past the end is
// always allowed and reads nothing there. Close keeps the bytes. A writable stream grows to at
// most `largest` bytes (below 2 GiB, so every length fits ByteStream's 32-bit counts).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ByteStream.h"

class MemoryStream : public ByteStream {
public:
    static constexpr uint64_t kLargestStream = 0x7FFFFFFF;

    explicit MemoryStream(std::vector<uint8_t> bytes, bool writable = false,
                          uint64_t largest = kLargestStream)
        : mBytes(std::move(bytes)), mWritable(writable),
          mLargest(largest < kLargestStream ? largest : kLargestStream)
    {}

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override;
    // Read-only streams refuse; writable ones stay within their largest length.
    bool Write(const void* buffer, uint32_t count) override;
    bool Close() override { return true; }
    bool IsEOF() override { return mPosition >= mBytes.size(); }
    bool Seek(int64_t position) override;
    int64_t Length() override { return static_cast<int64_t>(mBytes.size()); }
    bool SetLength(int64_t length) override;
    int64_t Position() override { return static_cast<int64_t>(mPosition); }

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    bool mWritable;
    uint64_t mLargest;
    uint64_t mPosition = 0;
};
