// HostStringCopy: a heap copy of a host string's bytes in an encoding the reader chooses
// (kEncodingUnknown 0xFFFF: the bytes as they are), through GetHostStringData. Unlike
// HostStringData it takes no reference of its own: the caller keeps the string alive while the
// holder lives. The destructor hands the copy back ("PluginDisposeStringData", or free() when the
// host lacks it).
#pragma once

#include "PluginRecords.h"

class HostStringCopy {
public:
    // A null string, or bytes that cannot be had in that encoding, leave the holder empty.
    HostStringCopy(TULEstring s, uint32_t encoding);
    ~HostStringCopy();

    HostStringCopy(const HostStringCopy&) = delete;
    HostStringCopy& operator=(const HostStringCopy&) = delete;

    bool HasBytes() const { return mHasBytes; }
    const char* Bytes() const { return mData.bytes; }
    uint32_t Length() const { return mData.length; }

private:
    bool mHasBytes = false;
    PluginStringData mData = {};
};
