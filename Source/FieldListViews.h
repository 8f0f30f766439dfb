// Field-list views: the PluginEnum and PluginStructure objects. Their instance data holds copies
// of an entry's name, flags word and field texts, the field count the host serves straight from
// the data, and the entry's attribute dictionary, in fields named `name`, `flags`, `fields`,
// `fieldCount` and `attributes`. The data is constructed in place, since FieldTexts owns memory.
#pragma once

#include <new>

#include "AttributeDictionary.h"
#include "FieldTexts.h"
#include "HostObjectFields.h"

template <typename Data, ClassRecord& Class>
void ConstructFieldListView(TULEobject self)
{
    new (ObjectData<Data>(self, Class)) Data{};
}

// Releases the shared fields and destroys the data; a view with more string fields releases
// them first.
template <typename Data, ClassRecord& Class>
void DestructFieldListView(TULEobject self)
{
    Data* data = ObjectData<Data>(self, Class);
    ReleaseStringField(data->name);
    ReleaseObjectField(data->attributes);
    data->~Data();
}

// A new view of the class looked up through classReference, filled from entry; null for a null
// entry or when the host makes no object.
template <typename Data, ClassRecord& Class, typename Entry>
TULEobject NewFieldListView(HostLookupOnce& classReference, const Entry* entry, bool withAttributes)
{
    TULEobject object = entry ? NewHostObject(classReference) : nullptr;
    if (!object)
        return nullptr;
    Data* data = ObjectData<Data>(object, Class);
    SetStringField(data->name, NewUTF8String(entry->name));
    data->flags = entry->flags;
    data->fields.Fill(entry->fields, entry->fieldCount);
    data->fieldCount = data->fields.Count();
    if (withAttributes)
        SetObjectField(data->attributes, AttributeDictionaryOf(*entry));
    return object;
}

// The "GetField( index as Integer ) as String" method: another reference on the field text at
// index, null out of range.
template <typename Data, ClassRecord& Class>
TULEstring FieldTextMethod(TULEobject self, int32_t index)
{
    return ObjectData<Data>(self, Class)->fields.At(index);
}
