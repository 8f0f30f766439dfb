// A plug-in's attribute list as a host Dictionary: one entry per pair with a key, in order, key
// and value as UTF-8 host strings wrapped in variants (a null value gives a null string). The
// caller owns the result. Null when the host has no "Dictionary" class, no "CreateInstance" or
// gives no object; the dictionary stays empty when it has no
// "Value(key As Variant, assigns value As Variant)" method. A null list or a count below 1 has
// no pairs.
#pragma once

#include <cstdint>

#include "PluginRecords.h"

TULEobject MakeAttributeDictionary(const AttributeEntry* pairs, int32_t count);

// The dictionary of an entry's or record's attribute list, or null when the list is empty, so
// that an empty list makes no dictionary. The caller checks that the version has the list.
template <typename Source>
TULEobject AttributeDictionaryOf(const Source& source)
{
    return source.attributeCount > 0 ? MakeAttributeDictionary(source.attributes, source.attributeCount)
                                     : nullptr;
}
