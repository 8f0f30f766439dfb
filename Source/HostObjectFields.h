// Fields of Portage's own host objects: reaching an object's instance data, filling its string
// and object fields (HostReferences.h), and making new objects of Portage's classes. Values handed
// to the IDE carry one reference of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostEntry.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "InstanceData.h"
#include "HostText.h"
#include "RecordEntries.h"

// A new object of the class looked up through classReference, owned by the caller; null when
// the class or "CreateInstance" is missing or the host made nothing.
TULEobject NewHostObject(HostLookupOnce& classReference);

// Member-table entries of Portage's classes (version-11 layouts). A direct property is served
// by the host straight from the instance data; a computed one calls getter(instance, param).
// Every property of these views is read-only.
#define TARN_DIRECT_PROPERTY(Data, name, type, field)                                                        \
    DirectProperty(name, type, offsetof(Data, field), PropertyAccess::ReadOnly)
#define TARN_COMPUTED_PROPERTY(name, type, getter, param)                                                    \
    ComputedProperty(name, type, HostEntryAddress<getter>(), nullptr, param)
#define TARN_METHOD(declaration, function) Method(HostEntryAddress<function>(), declaration)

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
