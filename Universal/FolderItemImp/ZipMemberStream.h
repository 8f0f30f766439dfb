// ZipMemberStream: the bytes of one stored or deflated zip member, as a forward-only ByteStream.
// Deflate data is inflated by zlib straight into the caller's buffer, reading the compressed bytes
// in chunks of up to 64 KiB; the archive's stream is re-positioned before every read, so several
// members of one archive can be read in turn. Seek, Write, SetLength and Close fail.
//
// The stream never delivers more than the member's uncompressed size from the central directory
// (Length) and never reads past the member's compressed size. When the data ends early, is damaged,
// or stops making progress, the stream ends: that Read returns what it produced, and from then on
// IsEOF is true and Read fails — so a reader looping until IsEOF always stops, and one that wants
// Length bytes sees that it got fewer. When the directory records a CRC-32 (any value but 0), the
// Read that delivers the member's last byte fails unless the CRC-32 of everything delivered
// matches it; the stream then ends as above. A reader that gets every byte with no failed Read has
// exactly the member's bytes.
#pragma once

#include <zlib.h>

#include "ByteStream.h"
#include "ZipArchive.h"

class ZipMemberStream final : public ByteStream {
public:
    // Reads the member's local header to find its data; null when the header is missing, damaged
    // or the data would not lie inside the archive. Takes its own reference on archive.
    static ZipMemberStream* Open(ZipArchive& archive, const ZipNode& node);
    ~ZipMemberStream() override;

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override;
    bool Write(const void* buffer, uint32_t count) override { return false; }
    bool Close() override { return false; }
    bool IsEOF() override { return !mReady || mPosition >= mNode.uncompressedSize; }
    bool Seek(int64_t position) override { return false; }
    int64_t Length() override { return mNode.uncompressedSize; }
    bool SetLength(int64_t length) override { return false; }
    int64_t Position() override { return static_cast<int64_t>(mPosition); }

    ZipMemberStream(const ZipMemberStream&) = delete;
    ZipMemberStream& operator=(const ZipMemberStream&) = delete;

private:
    ZipMemberStream(ZipArchive& archive, const ZipNode& node, uint64_t dataOffset);

    bool ReadStored(uint8_t* buffer, uint32_t count, uint32_t& actual);
    bool ReadDeflated(uint8_t* buffer, uint32_t count, uint32_t& actual);
    void End();

    Counted<ZipArchive> mArchive;
    const ZipNode& mNode;
    uint64_t mDataOffset;
    uint32_t mConsumed = 0;  // compressed bytes taken from the archive so far
    uint64_t mPosition = 0;  // uncompressed bytes delivered so far
    uint32_t mCrc32 = 0;     // of the bytes delivered so far
    bool mReady = false;
    z_stream mInflate{};
    uint8_t mInput[64 * 1024];
};
