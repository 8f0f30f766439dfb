/*
 * Reads and writes copy at mPosition and move it on, while Seek merely sets it, so the position
 * may lie beyond the bytes held.
 */
#include "MemoryStream.h"

#include <cstring>

bool MemoryStream::Read(void* buffer, uint32_t count, uint32_t& actual)
{
    // Compared first because the unsigned subtraction would wrap when the position is past the
    // end.
    const uint64_t left = mPosition < mBytes.size() ? mBytes.size() - mPosition : 0;
    actual = static_cast<uint32_t>(count < left ? count : left);
    if (actual)
        std::memcpy(buffer, mBytes.data() + mPosition, actual);
    mPosition += actual;
    return true;
}

bool MemoryStream::Write(const void* buffer, uint32_t count)
{
    if (!mWritable || mPosition + count > mLargest)
        return false;
    // Even a write of 0 bytes past the end grows the stream to the position.
    if (mPosition + count > mBytes.size())
        mBytes.resize(mPosition + count);
    if (count)
        std::memcpy(mBytes.data() + mPosition, buffer, count);
    mPosition += count;
    return true;
}

bool MemoryStream::Seek(int64_t position)
{
    if (position < 0)
        return false;
    mPosition = static_cast<uint64_t>(position);
    return true;
}

bool MemoryStream::SetLength(int64_t length)
{
    if (!mWritable || length < 0 || static_cast<uint64_t>(length) > mLargest)
        return false;
    mBytes.resize(static_cast<size_t>(length));
    return true;
}
