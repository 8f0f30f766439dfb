/*
 * Finds a member's data behind its local header and hands it out piece by piece, copied when
 * stored and inflated when deflated. Read does what both methods share: it seeks the archive's
 * stream, caps the request and checks the CRC, while ReadStored and ReadDeflated advance mConsumed
 * and mPosition. End clears mReady, after which IsEOF holds and further non-empty reads fail.
 */
#include "ZipMemberStream.h"

#include <algorithm>
#include <limits>

#include "LittleEndian.h"
#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"

namespace {

constexpr const char* kSource = kFolderItemImpZipSource;
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kLocalHeaderSize = 30;
// Negative means raw deflate, here with a 32 KiB window: zip members carry no zlib header or
// checksum for inflate to expect.
constexpr int kRawDeflateWindowBits = -15;

}  // namespace

ZipMemberStream* ZipMemberStream::Open(ZipArchive& archive, const ZipNode& node)
{
    ByteStream& stream = archive.Stream();
    uint8_t header[kLocalHeaderSize];
    if (!stream.Seek(node.localHeaderOffset) || !ReadFully(stream, header, kLocalHeaderSize) ||
        ReadLittleEndian32(header) != kLocalHeaderSignature)
        return nullptr;
    // The name and extra field lengths come from the local header, since they may differ from
    // those in the central directory. With the header at 100, an 8-byte name and no extra field,
    // the data starts at 138.
    const uint64_t dataOffset = uint64_t(node.localHeaderOffset) + kLocalHeaderSize +
                                ReadLittleEndian16(header + 26) + ReadLittleEndian16(header + 28);
    if (dataOffset + node.compressedSize > archive.EndRecordOffset())
        return nullptr;

    ZipMemberStream* member = new ZipMemberStream(archive, node, dataOffset);
    // If zlib cannot start, the member is still returned but with mReady false, so it is at its
    // end from the outset and End skips inflateEnd.
    if (node.method == kZipMethodDeflated)
        member->mReady = inflateInit2(&member->mInflate, kRawDeflateWindowBits) == Z_OK;
    else
        member->mReady = true;
    return member;
}

ZipMemberStream::ZipMemberStream(ZipArchive& archive, const ZipNode& node, uint64_t dataOffset)
    : mArchive(Counted<ZipArchive>::Share(&archive)), mNode(node), mDataOffset(dataOffset)
{}

ZipMemberStream::~ZipMemberStream() { End(); }

void ZipMemberStream::End()
{
    if (mReady && mNode.method == kZipMethodDeflated)
        inflateEnd(&mInflate);
    mReady = false;
}

bool ZipMemberStream::Read(void* buffer, uint32_t count, uint32_t& actual)
{
    if (count == 0) {
        actual = 0;
        return true;
    }
    if (IsEOF() || !buffer)
        return false;
    if (!mArchive->Stream().Seek(static_cast<int64_t>(mDataOffset + mConsumed)))
        return false;
    // A member whose data holds more than its stated size delivers only the stated size.
    count = static_cast<uint32_t>(std::min<uint64_t>(count, mNode.uncompressedSize - mPosition));
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    bool delivered = false;
    if (mNode.method == kZipMethodStored)
        delivered = ReadStored(bytes, count, actual);
    else if (mNode.method == kZipMethodDeflated)
        delivered = ReadDeflated(bytes, count, actual);
    if (!delivered)
        return false;
    mCrc32 = static_cast<uint32_t>(crc32(mCrc32, bytes, actual));
    // Tested once the whole stated size is out. On a mismatch the last piece is withheld through
    // actual, though earlier pieces have already gone to the caller.
    if (mPosition >= mNode.uncompressedSize && mNode.crc32 != 0 && mCrc32 != mNode.crc32) {
        End();
        actual = 0;
        return false;
    }
    return true;
}

bool ZipMemberStream::ReadStored(uint8_t* buffer, uint32_t count, uint32_t& actual)
{
    if (mConsumed > mNode.compressedSize) {
        PluginRuntimeError(kSource, __LINE__, "mEntry->compressedSize >= mFilePosition");
        End();
        return false;
    }
    // For a stored member stating 120 bytes but holding 100, the first 100 are delivered, then
    // wanted is 0 and the stream ends short.
    const uint32_t wanted = std::min(count, mNode.compressedSize - mConsumed);
    uint32_t obtained = 0;
    if (wanted == 0 || !mArchive->Stream().Read(buffer, wanted, obtained))
        obtained = 0;
    obtained = std::min(obtained, wanted);
    mConsumed += obtained;
    mPosition = mConsumed;
    actual = obtained;
    // Nothing more can come when the member's bytes are used up or the archive ends early.
    if (obtained == 0)
        End();
    return obtained != 0;
}

bool ZipMemberStream::ReadDeflated(uint8_t* buffer, uint32_t count, uint32_t& actual)
{
    mInflate.next_out = buffer;
    mInflate.avail_out = count;
    for (;;) {
        // Input left over from the last call is used up first; it stays in mInput, so mConsumed
        // can run ahead of what zlib has decoded.
        if (mInflate.avail_in == 0) {
            const uint32_t wanted = std::min<uint32_t>(mNode.compressedSize - mConsumed, sizeof mInput);
            uint32_t obtained = 0;
            if (wanted > 0 && mArchive->Stream().Read(mInput, wanted, obtained)) {
                obtained = std::min(obtained, wanted);
                mConsumed += obtained;
                mInflate.next_in = mInput;
                mInflate.avail_in = obtained;
            }
        }
        // Called even without new input: zlib may still hold output from earlier input.
        const int result = inflate(&mInflate, Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            PluginRuntimeError(kSource, __LINE__, "ret != Z_STREAM_ERROR");
        // With no input left, inflate returns Z_BUF_ERROR when it cannot progress, so a truncated
        // member leaves the loop instead of spinning.
        if (result == Z_OK && mInflate.avail_out > 0)
            continue;
        // The window is full, or the member is complete, damaged, or cut short (no progress
        // with room left). Only a full window leaves more to read.
        if (mInflate.avail_out > 0 || result == Z_STREAM_END || result == Z_NEED_DICT ||
            result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
            // Set before End, since the update after the loop is skipped once mReady is false and
            // Read needs the final position for its CRC test.
            mPosition = mInflate.total_out;
            End();
        }
        break;
    }
    const uint32_t produced = count - mInflate.avail_out;
    if (produced > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        PluginRuntimeError(kSource, __LINE__, "bytesRead <= (size_t)std::numeric_limits<int>::max()");
    actual = produced;
    if (mReady)
        mPosition = mInflate.total_out;
    return produced != 0;
}
