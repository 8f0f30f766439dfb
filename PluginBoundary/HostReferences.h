// Host references: null-safe retaining and releasing of host strings and objects, the fields of
// instance data that hold one reference each, and the owning handles of host strings and objects.
//
// Every function here accepts null and does nothing for it, and does nothing when the host lacks
// the lock or unlock service (the reference is then neither taken nor given back). A null handle
// never costs a service lookup.
#pragma once

#include "Counted.h"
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

// The host counts its strings and objects itself: a Counted handle on one (Counted.h) shares it
// with the lock service and gives it back with the unlock service. A copy made while the host has
// no lock service is null, so that a non-null handle always holds a reference of its own.
template <>
struct CountTraits<TULEstringOpaque> {
    static TULEstring Share(TULEstring s) { return LockedString(s); }
    static void Drop(TULEstring s) { ReleaseHostString(s); }
};

template <>
struct CountTraits<TULEobjectOpaque> {
    static TULEobject Share(TULEobject object) { return LockedObject(object); }
    static void Drop(TULEobject object) { ReleaseHostObject(object); }
};

// Owners of one reference on a host string or object: HostStringReference s(service(...)) adopts
// a service's owned result and releases it when s goes, unless Take() handed it on first.
using HostStringReference = Counted<TULEstringOpaque>;
using HostObjectReference = Counted<TULEobjectOpaque>;
