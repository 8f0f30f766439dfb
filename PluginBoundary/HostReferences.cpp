#include "HostReferences.h"

#include "HostServices.h"

namespace {

// Calls the bound service on handle; nothing for a null handle (without asking for the service)
// or when the host lacks it.
template <typename Bind, typename Handle>
void CallIfBound(Bind bind, Handle handle)
{
    if (!handle)
        return;
    if (auto service = bind())
        service(handle);
}

// handle with another reference taken through the lock service; null when there is none to take.
template <typename Bind, typename Handle>
Handle LockedWith(Bind bind, Handle handle)
{
    auto lock = bind();
    if (!handle || !lock)
        return nullptr;
    lock(handle);
    return handle;
}

}  // namespace

void RetainHostString(TULEstring s) { CallIfBound(HostService::TULELockString, s); }
void ReleaseHostString(TULEstring s) { CallIfBound(HostService::TULEUnlockString, s); }
void RetainHostObject(TULEobject object) { CallIfBound(HostService::TULELockObject, object); }
void ReleaseHostObject(TULEobject object) { CallIfBound(HostService::TULEUnlockObject, object); }

TULEstring LockedString(TULEstring s) { return LockedWith(HostService::TULELockString, s); }
TULEobject LockedObject(TULEobject object) { return LockedWith(HostService::TULELockObject, object); }

void ReleaseStringField(TULEstring& field)
{
    ReleaseHostString(field);
    field = nullptr;
}

void ReleaseObjectField(TULEobject& field)
{
    ReleaseHostObject(field);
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
