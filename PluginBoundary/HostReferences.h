// Host references: null-safe retaining and releasing of host strings and objects, the fields of
// instance data that hold one reference each, and a holder that releases what it owns.
//
// Every function here accepts null and does nothing for it, and does nothing when the host lacks
// the lock or unlock service (the reference is then neither taken nor given back). A null handle
// never costs a service lookup.
#pragma once

#include "PluginRecords.h"

void RetainHostString(TULEstring s);
void ReleaseHostString(TULEstring s);
void RetainHostObject(TULEobject object);
void ReleaseHostObject(TULEobject object);

// Another reference on s (or object) for the caller; null for null, or when the host cannot lock,
// so that a non-null result always carries a reference the caller must release.
TULEstring LockedString(TULEstring s);
TULEobject LockedObject(TULEobject object);

// A field of instance data holding one counted reference. Releasing it leaves the field null;
// setting it releases what it held and adopts the reference handed in, so refilling never leaks.
void ReleaseStringField(TULEstring& field);
void ReleaseObjectField(TULEobject& field);
void SetStringField(TULEstring& field, TULEstring adopted);
void SetObjectField(TULEobject& field, TULEobject adopted);

// Owns one reference on a host string or object and releases it when it goes, unless Take()
// handed it on first. The host counts its strings and objects itself, so the holder adopts a
// reference the caller already has (a service's owned result) instead of taking one. Costs one
// pointer; moving hands the reference over, so holders can be kept in containers.
template <typename Handle>
class HostReference {
public:
    explicit HostReference(Handle adopted = nullptr) : mHandle(adopted) {}
    ~HostReference() { Release(mHandle); }
    HostReference(const HostReference&) = delete;
    HostReference& operator=(const HostReference&) = delete;
    HostReference(HostReference&& other) noexcept : mHandle(other.Take()) {}
    HostReference& operator=(HostReference&& other) noexcept
    {
        if (this != &other) {
            Release(mHandle);
            mHandle = other.Take();
        }
        return *this;
    }

    Handle Get() const { return mHandle; }
    explicit operator bool() const { return mHandle != nullptr; }
    // Gives the reference to the caller; the holder is left empty.
    Handle Take()
    {
        Handle handle = mHandle;
        mHandle = nullptr;
        return handle;
    }

private:
    static void Release(TULEstring s) { ReleaseHostString(s); }
    static void Release(TULEobject object) { ReleaseHostObject(object); }

    Handle mHandle;
};

using HostStringReference = HostReference<TULEstring>;
using HostObjectReference = HostReference<TULEobject>;
