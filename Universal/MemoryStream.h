// MemoryStream: a read-only ByteStream over bytes it holds itself. Readers of untrusted formats
// are tested and fuzzed through it, and small files read whole can be handed on as a stream.
// Writing and resizing fail; seeking past the end is allowed and reads nothing there.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ByteStream.h"

class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override;
    bool Write(const void*, uint32_t) override { return false; }
    bool Close() override { return true; }
    bool IsEOF() override { return mPosition >= mBytes.size(); }
    bool Seek(int64_t position) override;
    int64_t Length() override { return static_cast<int64_t>(mBytes.size()); }
    bool SetLength(int64_t) override { return false; }
    int64_t Position() override { return static_cast<int64_t>(mPosition); }

private:
    std::vector<uint8_t> mBytes;
    uint64_t mPosition = 0;
};
