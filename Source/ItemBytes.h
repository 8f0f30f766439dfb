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

    // Allocates the item's Length and reads until that is filled. NotReadable when the item is
    // null, does not open for reading, or its stream ends or fails before every byte was read
    // (Length() is then what was read).
    Result ReadFrom(FolderItemImp* item);

    const uint8_t* Bytes() const { return mBytes; }
    uint32_t Length() const { return mLength; }

private:
    uint8_t* mBytes = nullptr;
    uint32_t mLength = 0;
};
