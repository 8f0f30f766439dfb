#include "EncodedHostString.h"

#include "HostServices.h"

TULEstring HostStringFromBytes(const char* bytes, uint32_t length, uint32_t encoding)
{
    auto build = HostService::TULEBuildStringWithEncoding();
    return build ? build(bytes ? bytes : "", bytes ? length : 0, encoding) : nullptr;
}

TULEstring ToHostString(const EncodedString& s)
{
    return HostStringFromBytes(s.Data(), s.Length(), s.Encoding());
}
