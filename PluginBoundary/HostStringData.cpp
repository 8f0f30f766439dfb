/*
 * Copies a host string's bytes to the heap, through the host's service when it has one and
 * otherwise through a fallback built on malloc. The holder's constructors secure a string
 * reference first, then Fill copies the bytes in the string's own encoding. The destructor hands
 * back the copy before it releases the string.
 */
#include "HostStringData.h"

#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"

#include <cstdlib>
#include <cstring>

namespace {

HostLookupOnce sByteLength(HostLookupOnce::Kind::GlobalMethod, "LenB( s as string ) as integer");

bool CopyStringBytes(TULEstring s, uint32_t encoding, PluginStringData* out)
{
    using ByteLengthFunction = int32_t (*)(TULEstring);
    auto byteLength = reinterpret_cast<ByteLengthFunction>(sByteLength.Get());
    auto cString = HostService::StringGetCString();
    if (!byteLength || !cString)
        return false;
    int32_t length = byteLength(s);
    if (length < 0)
        return false;
    const char* source = cString(s);
    auto* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 4));
    if (!copy)
        return false;
    // A null source counts as length 0, which still succeeds with an empty, zero-terminated copy.
    if (length > 0 && source)
        std::memcpy(copy, source, static_cast<size_t>(length));
    else
        length = 0;
    // These bytes are outside the reported length: for "abc", 7 bytes are allocated, length is 3
    // and bytes 3 to 6 are zero.
    std::memset(copy + length, 0, 4);
    *out = PluginStringData{copy, static_cast<uint32_t>(length), encoding, {0, 0}};
    return true;
}

bool GetStringDataFallback(TULEstring s, uint32_t encoding, PluginStringData* out)
{
    if (!s || !HostService::StringGetCString() || !sByteLength.Get())
        return false;
    // Without the encoding service ownEncoding stays 0, so a request for tag 0 is copied
    // unconverted.
    uint32_t ownEncoding = 0;
    if (auto getEncoding = HostService::TULEGetStringEncoding())
        ownEncoding = getEncoding(s);
    if (encoding == kEncodingUnknown || encoding == ownEncoding)
        return CopyStringBytes(s, encoding, out);
    auto convert = HostService::TULEConvertString();
    // The copy does not point into converted, so it outlives that handle.
    HostStringReference converted(convert ? convert(s, encoding) : nullptr);
    return converted && CopyStringBytes(converted.Get(), encoding, out);
}

}  // namespace

bool GetHostStringData(TULEstring s, uint32_t encoding, PluginStringData* out)
{
    if (auto getData = HostService::PluginGetStringData())
        return getData(s, encoding, out);
    return GetStringDataFallback(s, encoding, out);
}

HostStringData::HostStringData(TULEstring s) : mString(s)
{
    RetainHostString(s);
    Fill();
}

// Retaining before releasing keeps the string alive throughout: a count of 1 goes to 2 and back to
// 1.
HostStringData::HostStringData(TULEstring s, AdoptReferenceTag) : HostStringData(s) { ReleaseHostString(s); }

HostStringData::HostStringData(const char* utf8Text)
{
    uint32_t length = utf8Text ? static_cast<uint32_t>(std::strlen(utf8Text)) : 0;
    mString = HostStringFromBytes(utf8Text, length, kEncodingUTF8);
    if (mString)
        Fill();
}

void HostStringData::Fill()
{
    uint32_t encoding = 0;
    if (auto getEncoding = HostService::TULEGetStringEncoding())
        encoding = getEncoding(mString);
    if (mString && !GetHostStringData(mString, encoding, &mData))
        mData = PluginStringData{};
}

HostStringData::~HostStringData()
{
    if (!mString)
        return;
    DisposeHostStringData(&mData);
    ReleaseHostString(mString);
}

void DisposeHostStringData(PluginStringData* data)
{
    if (auto dispose = HostService::PluginDisposeStringData())
        dispose(data);
    else
        std::free(data->bytes);
}
