#include "InstanceMembers.h"

#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    a = a ? a : "";
    b = b ? b : "";
    for (; *a && *b; ++a, ++b)
        if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool MatchesByStrComp(const char* entryName, TULEstring name)
{
    static HostLookupOnce sStrComp(HostLookupOnce::Kind::GlobalMethod,
                                   "StrComp(lhs as string, rhs as string, compareMode as integer) as integer");
    auto strComp = reinterpret_cast<int32_t (*)(TULEstring, TULEstring, int32_t)>(sStrComp.Get());
    if (!strComp)
        return false;
    HostStringReference entry(NewUTF8String(entryName ? entryName : ""));
    return strComp(entry.Get(), name, 1) == 0;
}
