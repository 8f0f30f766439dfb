#include "HostObjectFields.h"

#include <cstring>

#include "EncodedHostString.h"
#include "EncodingTags.h"
#include "RecordEntries.h"

void ReleaseStringField(TULEstring& field)
{
    if (field)
        if (auto unlock = HostService::TULEUnlockString())
            unlock(field);
    field = nullptr;
}

void ReleaseObjectField(TULEobject& field)
{
    if (field)
        if (auto unlock = HostService::TULEUnlockObject())
            unlock(field);
    field = nullptr;
}

void SetStringField(TULEstring& field, TULEstring adopted)
{
    ReleaseStringField(field);
    field = adopted;
}

void SetObjectField(TULEobject& field, TULEobject adopted)
{
    ReleaseObjectField(field);
    field = adopted;
}

TULEstring NewUTF8String(const char* text)
{
    if (!text)
        return nullptr;
    return HostStringFromBytes(text, static_cast<uint32_t>(std::strlen(text)), kEncodingUTF8);
}

TULEstring LockedString(TULEstring s)
{
    auto lock = HostService::TULELockString();
    if (!s || !lock)
        return nullptr;
    lock(s);
    return s;
}

TULEobject LockedObject(TULEobject object)
{
    auto lock = HostService::TULELockObject();
    if (!object || !lock)
        return nullptr;
    lock(object);
    return object;
}

TULEobject NewHostObject(HostLookupOnce& classReference)
{
    void* reference = classReference.Get();
    auto create = HostService::CreateInstance();
    if (!reference || !create)
        return nullptr;
    return create(reference);
}

TULEstring ScopeStringOf(uint32_t flags) { return NewUTF8String(ScopeText(flags)); }

TULEstring CompatibilityStringOf(uint32_t flags) { return NewUTF8String(CompatibilityText(flags)); }
