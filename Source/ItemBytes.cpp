#include "ItemBytes.h"

#include <memory>

#include "FolderItemImp/FolderItemImp.h"
#include "SystemCalls.h"

ItemBytes::~ItemBytes() { SystemCall::Free(mBytes); }

ItemBytes::Result ItemBytes::ReadFrom(FolderItemImp* item)
{
    SystemCall::Free(mBytes);
    mBytes = nullptr;
    mLength = 0;
    std::unique_ptr<ByteStream> stream(item ? item->OpenStream(1) : nullptr);
    if (!stream)
        return Result::NotReadable;
    const int64_t length = stream->Length();
    if (length < 0 || length > INT32_MAX)
        return Result::OutOfMemory;
    // One byte at least, so that an empty file still gets a buffer of its own.
    mBytes = static_cast<uint8_t*>(SystemCall::Allocate(length > 0 ? static_cast<size_t>(length) : 1));
    if (!mBytes)
        return Result::OutOfMemory;
    const uint32_t wanted = static_cast<uint32_t>(length);
    while (mLength < wanted) {
        uint32_t count = 0;
        if (!stream->Read(mBytes + mLength, wanted - mLength, count) || count == 0 ||
            count > wanted - mLength)
            break;
        mLength += count;
    }
    stream->Close();
    // Part of a file is not its contents.
    return mLength == wanted ? Result::Read : Result::NotReadable;
}
