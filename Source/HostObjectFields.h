// Fields of Portage's own host objects: reaching an object's instance data, filling its string
// and object fields, and making new objects of Portage's classes.
//
// A string or object field holds one counted host reference. Setting a field releases what it
// held and adopts the new reference, so refilling an object never leaks; releasing a field leaves
// it null. Values handed to the IDE carry one reference of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostEntry.h"
#include "HostServices.h"

// The instance data a class adds to an object, at the offset the host wrote into the class's
// record when it was registered.
template <typename Data>
Data* ObjectData(TULEobject object, const ClassRecord& record)
{
    return reinterpret_cast<Data*>(reinterpret_cast<char*>(object) + record.dataOffset);
}

void ReleaseStringField(TULEstring& field);
void ReleaseObjectField(TULEobject& field);
void SetStringField(TULEstring& field, TULEstring adopted);
void SetObjectField(TULEobject& field, TULEobject adopted);

// A new host string of NUL-terminated UTF-8 text, owned by the caller; null for a null text.
TULEstring NewUTF8String(const char* text);
// Another reference on s for the caller; null for null or when the host cannot lock.
TULEstring LockedString(TULEstring s);
TULEobject LockedObject(TULEobject object);

// A new object of the class looked up through classReference, owned by the caller; null when
// the class or "CreateInstance" is missing or the host made nothing.
TULEobject NewHostObject(HostLookupOnce& classReference);

// Member-table entries of Portage's classes (version-11 layouts). A direct property is served
// by the host straight from the instance data; a computed one calls getter(instance, param).
// Every property of these views is read-only.
#define TARN_DIRECT_PROPERTY(Data, name, type, field)                                      \
    PropertyEntry                                                                          \
    {                                                                                      \
        nullptr, name, type, 0, kTarnDirectAccess, nullptr,                                \
            static_cast<int32_t>(offsetof(Data, field))                                    \
    }
#define TARN_COMPUTED_PROPERTY(name, type, getter, param)                                  \
    PropertyEntry                                                                          \
    {                                                                                      \
        nullptr, name, type, 0, HostEntryAddress<getter>(), nullptr, param                \
    }
#define TARN_METHOD(declaration, function) \
    MethodEntry { HostEntryAddress<function>(), nullptr, declaration }

// Computed properties over a field of the instance data of Record's objects, at the byte offset
// passed as the property's param: the scope and compatibility texts of a flags word (new host
// strings for the caller, null when the scope bits are clear), and whether a byte is set.
TULEstring ScopeStringOf(uint32_t flags);
TULEstring CompatibilityStringOf(uint32_t flags);

template <ClassRecord& Record>
TULEstring ScopeOfFlagsField(TULEobject self, int32_t offset)
{
    return ScopeStringOf(*reinterpret_cast<uint32_t*>(ObjectData<char>(self, Record) + offset));
}

template <ClassRecord& Record>
TULEstring CompatibilityOfFlagsField(TULEobject self, int32_t offset)
{
    return CompatibilityStringOf(*reinterpret_cast<uint32_t*>(ObjectData<char>(self, Record) + offset));
}

template <ClassRecord& Record>
bool ByteFieldIsSet(TULEobject self, int32_t offset)
{
    return ObjectData<uint8_t>(self, Record)[offset] != 0;
}
