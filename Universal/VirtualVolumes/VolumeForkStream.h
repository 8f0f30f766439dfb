// VolumeForkStream: the data of one file node of a virtual volume (VHFS.h) as a ByteStream. Data
// offset o is node offset 256 + o. The stream keeps the node open from OpenFork until Close (or
// destruction), so the entry cannot be deleted meanwhile; the volume must outlive it.
//
// The length is the node's data length when opened; writing past it grows it, SetLength only
// changes the value (blocks are never shortened). Close writes the length back to the node when
// it changed; Flush does the same and then saves the block map and flushes the volume's stream.
#pragma once

#include <cstdint>

#include "ByteStream.h"

class VFSCore;

class VolumeForkStream final : public ByteStream {
public:
    // Takes over an open node handle of volume whose data length is length.
    VolumeForkStream(VFSCore& volume, int16_t handle, uint32_t length);
    ~VolumeForkStream() override;
    VolumeForkStream(const VolumeForkStream&) = delete;
    VolumeForkStream& operator=(const VolumeForkStream&) = delete;

    // Reads at most up to the length.
    bool Read(void* buffer, uint32_t count, uint32_t& actual) override;
    bool Write(const void* buffer, uint32_t count) override;
    bool Close() override;
    bool IsEOF() override { return mPosition >= mLength; }
    bool Seek(int64_t position) override;
    int64_t Length() override { return mLength; }
    bool SetLength(int64_t length) override;
    int64_t Position() override { return mPosition; }
    void Flush() override;

private:
    bool SeekIfNeeded();
    bool StoreLength();

    VFSCore& mVolume;
    int16_t mHandle;  // -1 once closed
    uint32_t mPosition = 0;
    bool mNeedsSeek = true;
    uint32_t mLength;
};
