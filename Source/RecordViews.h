// Record views: host objects of Portage's classes that present one record of a loaded plug-in
// (PluginClass, PluginControl, PluginInterface, PluginModule). Their instance data starts with the
// address of the record viewed and has a field `attributes` for the record's attribute
// dictionary. The record is not copied: it stays the plug-in's.
#pragma once

#include <type_traits>
#include <utility>

#include "AttributeDictionary.h"
#include "DefinitionHolds.h"
#include "HostObjectFields.h"
#include "PluginRecords.h"

// The record a view object is bound to. An object the IDE made itself, bound to no record, reads
// as an empty record.
template <typename Data, ClassRecord& Class>
const auto& ViewedRecord(TULEobject self)
{
    using Record = std::remove_cvref_t<decltype(*std::declval<Data>().record)>;
    static const Record kNothing = {};
    const Record* record = ObjectData<Data>(self, Class)->record;
    return record ? *record : kNothing;
}

// A new view object of the class looked up through classReference, bound to record, holding a
// reference on owner (the definition whose library holds the record; DefinitionHolds.h) and,
// when withAttributes and the record's version has a non-empty list, its attribute dictionary.
// Null for a null record or when the host makes no object. The view's destructor drops the hold.
template <typename Data, ClassRecord& Class, typename Record>
TULEobject NewRecordView(HostLookupOnce& classReference, Record* record, PluginDefinition* owner,
                         bool withAttributes)
{
    TULEobject object = record ? NewHostObject(classReference) : nullptr;
    if (!object)
        return nullptr;
    Data* data = ObjectData<Data>(object, Class);
    data->record = record;
    HoldDefinition(object, owner);
    if (withAttributes && record->version >= kVersionAttributes)
        SetObjectField(data->attributes, AttributeDictionaryOf(*record));
    return object;
}

// The "Name" property of a view, where RecordOf gives the record of an object.
template <auto RecordOf>
TULEstring RecordNameProperty(TULEobject self, int32_t)
{
    return NewUTF8String(RecordOf(self).name);
}
