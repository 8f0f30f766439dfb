#include "MemoryStream.h"

#include <cstring>

bool MemoryStream::Read(void* buffer, uint32_t count, uint32_t& actual)
{
    const uint64_t left = mPosition < mBytes.size() ? mBytes.size() - mPosition : 0;
    actual = static_cast<uint32_t>(count < left ? count : left);
    if (actual)
        std::memcpy(buffer, mBytes.data() + mPosition, actual);
    mPosition += actual;
    return true;
}

bool MemoryStream::Seek(int64_t position)
{
    if (position < 0)
        return false;
    mPosition = static_cast<uint64_t>(position);
    return true;
}
