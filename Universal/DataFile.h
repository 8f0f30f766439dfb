// DataFile: a ByteStream over a Win32 file handle. No buffering and no byte swapping of its own:
// every operation is one Win32 file call (the typed helpers of ByteStream swap on top of it).
//
// The DataFile owns its handle and closes it in Close and the destructor. Every failing Win32
// call stores its GetLastError value in LastError (never mapped, never reset). Paths reach
// Windows in their long-path form as UTF-16. Operations 13 to 19 extend the ByteStream slots.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ByteStream.h"
#include "TULEstring.h"

class DataFile : public ByteStream {
public:
    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile() override;

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override;
    // The number of bytes written is not compared with count.
    bool Write(const void* buffer, uint32_t count) override;
    bool Close() override;
    bool IsEOF() override;
    bool Seek(int64_t position) override;
    int64_t Length() override;
    // Keeps the position, even when it then lies beyond the new end.
    bool SetLength(int64_t length) override;
    int64_t Position() override;
    void Flush() override;
    // 1: the Win32 handle; 2: a C runtime FILE ("r+b") made once and kept; 3: a new C runtime
    // descriptor. The DataFile neither closes nor forgets what 2 and 3 hand out.
    int32_t NativeHandle(int32_t kind) override;

    // Adopts a Win32 handle (kind 1), the handle behind a C runtime FILE (2) or descriptor (3).
    virtual bool AttachHandle(intptr_t value, int32_t kind);  // 13
    // Opens the file at path, or a new "qzt" file in the temporary folder when path is empty,
    // as a temporary file deleted when it is closed.
    virtual bool OpenTemporary(const EncodedString& path);  // 14
    // Closes the handle but keeps its value.
    virtual void ReleaseHandle();        // 15
    virtual void ReservedOperation16();  // 16
    virtual void FlushAgain();           // 17
    // Creates or truncates the file for reading and writing, sharing reads only.
    virtual bool CreateAt(const EncodedString& path);  // 18
    // Opens an existing file: bit 0 of flags asks for reading, bit 1 for writing; bit 2 opens it
    // unshared, otherwise reads, writes and deletes are shared.
    virtual bool OpenAt(const EncodedString& path, int32_t flags);  // 19

    int32_t LastError() const { return mLastError; }
    bool IsTemporary() const { return mTemporary; }

private:
    bool TakeHandle(void* handle);
    void RecordError();

    int32_t mLastError = 0;
    bool mTemporary = false;
    void* mHandle = nullptr;  // null when the DataFile holds none
    bool mReleased = false;   // ReleaseHandle closed mHandle already
    FILE* mFile = nullptr;
};

constexpr int32_t kOpenForReading = 1;
constexpr int32_t kOpenForWriting = 2;
constexpr int32_t kOpenUnshared = 4;

// A DataFile made by CreateAt, or null with the Win32 error stored through error (when given).
DataFile* CreateDataFile(const EncodedString& path, int32_t* error);
// A DataFile made by OpenAt(path, flags), or null with the Win32 error as above.
DataFile* OpenDataFile(const EncodedString& path, int32_t* error, int32_t flags);
// A DataFile adopting an open Win32 handle; null for an invalid handle.
DataFile* WrapHandle(void* handle);
