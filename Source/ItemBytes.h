// The whole contents of a file item, read through its read-only stream into one buffer from the
// C allocator. The holder frees the buffer.
#pragma once

#include <cstdint>

class FolderItemImp;

class ItemBytes {
public:
    enum class Result { Read, NotReadable, OutOfMemory };

    ItemBytes() = default;
    ItemBytes(const ItemBytes&) = delete;
    ItemBytes& operator=(const ItemBytes&) = delete;
    ~ItemBytes();

    // Allocates the item's Length and reads until that is filled, the stream ends or a read fails;
    // Length() is what was read. NotReadable when the item is null or does not open for reading.
    Result ReadFrom(FolderItemImp* item);

    const uint8_t* Bytes() const { return mBytes; }
    uint32_t Length() const { return mLength; }

private:
    uint8_t* mBytes = nullptr;
    uint32_t mLength = 0;
};
