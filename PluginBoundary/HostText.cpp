/*
 * Builds host strings from bytes through one host service; NewUTF8String measures its text first.
 */
#include "HostText.h"

#include <cstring>

#include "HostServices.h"

TULEstring HostStringFromBytes(const char* bytes, uint32_t length, uint32_t encoding)
{
    // Null bytes force the length to 0, whatever the caller passed.
    auto build = HostService::TULEBuildStringWithEncoding();
    return build ? build(bytes ? bytes : "", bytes ? length : 0, encoding) : nullptr;
}

TULEstring NewUTF8String(const char* text)
{
    if (!text)
        return nullptr;
    return HostStringFromBytes(text, static_cast<uint32_t>(std::strlen(text)), kEncodingUTF8);
}
