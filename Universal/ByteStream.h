// ByteStream: a random-access stream of bytes. File items hand them out for reading and writing
// their contents: DataFile over a native file, the zip member stream, the volume fork stream.
//
// Two byte-order flags, both false when a stream is made, govern the typed helpers below:
// `bigEndian` makes 32-bit values big-endian; 64-bit doubles are swapped only when `swapsDoubles`
// is set as well. The virtual operations keep a fixed slot order (destructor first), which other
// implementations rely on. Nothing here throws; failures are reported by the results.
#pragma once

#include <cstdint>

class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Reads up to count bytes into buffer; actual receives the number read. A count of 0 gives
    // actual 0 and true. Reading at the end of the data is a success with 0 bytes.
    virtual bool Read(void* buffer, uint32_t count, uint32_t& actual) = 0;
    virtual bool Write(const void* buffer, uint32_t count) = 0;
    virtual bool Close() = 0;
    virtual bool IsEOF() = 0;
    // Moves to an absolute position from the beginning.
    virtual bool Seek(int64_t position) = 0;
    // 0 when the length cannot be had.
    virtual int64_t Length() = 0;
    virtual bool SetLength(int64_t length) = 0;
    // -1 when the position cannot be had.
    virtual int64_t Position() = 0;
    virtual void Flush() {}
    virtual void SetBigEndian() { bigEndian = true; }
    virtual void SetLittleEndian() { bigEndian = false; }
    // A system handle behind the stream, by kind (1 Win32 handle, 2 C runtime FILE, 3 C runtime
    // descriptor); -1 when the stream has none of that kind.
    virtual int32_t NativeHandle(int32_t kind) { return -1; }

    bool WriteInt32(int32_t value);
    // True only when all 4 bytes were read.
    bool ReadInt32(int32_t& value);
    bool WriteDouble(double value);
    // True only when all 8 bytes were read.
    bool ReadDouble(double& value);

    bool bigEndian = false;
    bool swapsDoubles = false;
};

// Copies from's bytes, from its position up to its Length, to to, then closes both. True only when
// every one of them was read and written; a failed read or write, a read that delivers nothing
// (a stream that ends before its Length, or one that never reports its end) or a block that
// cannot be allocated stops the copy and makes it false: what to then holds is not a copy.
// The blocks are large; to is not flushed to the disk, which a copy read back at once needs not.
bool CopyStream(ByteStream& from, ByteStream& to);
