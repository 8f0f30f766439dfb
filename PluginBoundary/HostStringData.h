// HostStringData: a referenced host string together with a heap copy of its bytes in a chosen
// encoding, for reading a host string as C bytes. One per use, on the stack.
//
// Data() is the 20-byte record "PluginGetStringData" fills: the copy (followed by four zero
// bytes), its length and the encoding tag of the copy. The record is all zero when the bytes could
// not be had; when the string is null the record is not filled and must not be read, so readers
// test String() first. The destructor hands the copy back ("PluginDisposeStringData", or free()
// when the host lacks it) and releases the string's reference.
#pragma once

#include "PluginRecords.h"

class HostStringData {
public:
    enum AdoptReferenceTag { AdoptReference };

    // Takes a reference of its own on s and copies its bytes in s's own encoding.
    explicit HostStringData(TULEstring s);
    // Takes over the reference the caller hands in (the holder ends with exactly one).
    HostStringData(TULEstring s, AdoptReferenceTag);
    // Builds a host string from NUL-terminated UTF-8 text (null: empty) and owns it.
    explicit HostStringData(const char* utf8Text);
    ~HostStringData();

    HostStringData(const HostStringData&) = delete;
    HostStringData& operator=(const HostStringData&) = delete;

    TULEstring String() const { return mString; }
    const PluginStringData& Data() const { return mData; }
    const char* Bytes() const { return mData.bytes; }
    uint32_t Length() const { return mData.length; }

private:
    void Fill();

    TULEstring mString = nullptr;
    PluginStringData mData = {};
};

// The host's "PluginGetStringData", or this library's own version of it when the host lacks the
// service: a heap copy of s's bytes in the given encoding (kEncodingUnknown 0xFFFF or s's own
// tag: unconverted) with four zero bytes after it. False, and *out untouched, when the copy
// cannot be made.
bool GetHostStringData(TULEstring s, uint32_t encoding, PluginStringData* out);
// Hands back a copy GetHostStringData made: "PluginDisposeStringData", or free() when the host
// lacks it.
void DisposeHostStringData(PluginStringData* data);
