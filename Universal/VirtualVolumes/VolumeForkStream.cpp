/*
 * Keeps a logical position over one volume node and moves the volume's own cursor only when
 * needed. Read and Write call SeekIfNeeded first, then advance mPosition in step with the
 * transfer. StoreLength uses the same cursor for the length header, so it sets mNeedsSeek. Close
 * and Flush both go through it.
 */
#include "VolumeForkStream.h"

#include "VFSCore.h"

namespace {
constexpr int64_t kDataOffset = 256;
}

VolumeForkStream::VolumeForkStream(VFSCore& volume, int16_t handle, uint32_t length)
    : mVolume(volume), mHandle(handle), mLength(length)
{}

VolumeForkStream::~VolumeForkStream() { Close(); }

bool VolumeForkStream::SeekIfNeeded() { return !mNeedsSeek || Seek(mPosition); }

bool VolumeForkStream::Read(void* buffer, uint32_t count, uint32_t& actual)
{
    actual = 0;
    if (mHandle < 0)
        return false;
    // Comparing before subtracting keeps the unsigned difference from wrapping. With length 100
    // and position 90, a request for 20 becomes 10; at or past the end, the read succeeds with
    // zero bytes.
    if (mPosition >= mLength)
        count = 0;
    else if (count > mLength - mPosition)
        count = mLength - mPosition;
    if (count == 0)
        return true;
    if (!SeekIfNeeded())
        return false;
    int32_t got = static_cast<int32_t>(count);
    const bool read = mVolume.ReadBytes(mHandle, &got, buffer);
    actual = static_cast<uint32_t>(got);
    mPosition += actual;
    return read;
}

bool VolumeForkStream::Write(const void* buffer, uint32_t count)
{
    // The count must fit int32_t and the end position 32 bits: at position 0xFFFFFFF0, at most 15
    // bytes pass.
    if (mHandle < 0 || count > 0x7FFFFFFFu || count > 0xFFFFFFFFu - mPosition)
        return false;
    if (!SeekIfNeeded() || !mVolume.WriteBytes(mHandle, buffer, static_cast<int32_t>(count)))
        return false;
    mPosition += count;
    if (mPosition > mLength)
        mLength = mPosition;
    return true;
}

bool VolumeForkStream::Seek(int64_t position)
{
    // The limit keeps the node offset, 256 included, within 32 bits. A position past mLength is
    // accepted.
    if (mHandle < 0 || position < 0 || position > 0xFFFFFFFFll - kDataOffset ||
        !mVolume.SetFilePosition(mHandle, static_cast<double>(kDataOffset + position)))
        return false;
    mPosition = static_cast<uint32_t>(position);
    mNeedsSeek = false;
    return true;
}

bool VolumeForkStream::SetLength(int64_t length)
{
    if (mHandle < 0 || length < 0 || length > 0xFFFFFFFFll)
        return false;
    mLength = static_cast<uint32_t>(length);
    return true;
}

bool VolumeForkStream::StoreLength()
{
    // The volume's cursor moves here; the next read or write positions it again.
    mNeedsSeek = true;
    double stored = 0;
    // Node offset 0 holds the length as a double. An equal value needs no write; otherwise the
    // cursor goes back to 0, since the read moved it.
    if (mVolume.SetFilePosition(mHandle, 0) && mVolume.ReadFileDouble(mHandle, stored) && stored == mLength)
        return true;
    return mVolume.SetFilePosition(mHandle, 0) && mVolume.WriteFileDouble(mHandle, mLength);
}

bool VolumeForkStream::Close()
{
    if (mHandle < 0)
        return false;
    // Storing needs the open handle, so it comes before CloseFile. The handle becomes -1 even if
    // storing failed, which makes the destructor's later Close do nothing.
    const bool stored = StoreLength();
    mVolume.CloseFile(mHandle);
    mHandle = -1;
    return stored;
}

void VolumeForkStream::Flush()
{
    if (mHandle < 0)
        return;
    StoreLength();
    mVolume.SaveBlockMap();
    mVolume.FlushStream();
}
