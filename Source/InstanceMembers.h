// Members of design-time instances: what the class and control instances (and the design-time
// services of the bridge) share when they look up a plug-in's own properties and call its
// accessors. Entries come from plug-in records and are walked at the stride of the record's
// version; names and types are compared as the callers say (ASCII case folding here, the host's
// StrComp where the host's comparison is wanted).
#pragma once

#include <cstdint>
#include <cstring>

#include "PluginRecords.h"
#include "RecordEntries.h"

// The own property (not shared) at index of a class or control record; null past the count.
template <typename Record>
const PropertyEntry* OwnPropertyAt(const Record& record, uint32_t index)
{
    return EntryAt(record.properties, record.propertyCount, index, TarnPropertyEntryStride(record.version));
}

// The host's "StrComp(lhs, rhs, 1)" of the entry's name (null: "") with name: true for 0. The
// global method is looked up once per process; false when the host has none.
bool MatchesByStrComp(const char* entryName, TULEstring name);

// A property word that stands for direct storage at param rather than an accessor.
inline bool IsDirect(TarnFunction word) { return word == kTarnDirectAccess; }

// Calls getter(instance, param) as returning Value.
template <typename Value>
Value CallGetter(TarnFunction getter, void* instance, int32_t param)
{
    return reinterpret_cast<Value (*)(void*, int32_t)>(getter)(instance, param);
}

// Calls setter(instance, param, value).
template <typename Value>
void CallSetter(TarnFunction setter, void* instance, int32_t param, Value value)
{
    reinterpret_cast<void (*)(void*, int32_t, Value)>(setter)(instance, param, value);
}

// A value read from a Variant's property (such as "IntegerValue") with the IDE's service; false
// when the service is missing or the read fails.
template <typename Value, auto Service>
bool ReadVariant(TULEobject variant, const char* name, Value* value)
{
    auto read = Service();
    return read && read(variant, name, value);
}

// Which type words an instance's properties take: a class instance knows "integer", "double",
// "boolean", "string" and "color"; a control instance also "single" (or "float"), "FontUnits" and
// "picture".
enum class PropertyTypes { Class, Control };

// The value of property as a new Variant, nil when it cannot be read: from data + param when the
// getter word is direct, else getter(instance, param). A getter's string is released after
// conversion; a picture is its own Variant.
TULEobject PropertyVariant(void* instance, const char* data, const PropertyEntry& property,
                           PropertyTypes types);
// Stores the Variant's value into property: at data + param when the setter word is direct (a
// stored string or picture replaces, and releases, the one before), else through the setter (a
// string or picture is released after the call). False when the Variant could not be read, which
// ends a set; a type the instance does not know stores nothing and gives true.
bool StorePropertyVariant(void* instance, char* data, const PropertyEntry& property, TULEobject value,
                          PropertyTypes types);

// Reads or writes a value of type Value at offset bytes into data.
template <typename Value>
Value ReadAt(const char* data, int32_t offset)
{
    Value value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

template <typename Value>
void WriteAt(char* data, int32_t offset, Value value)
{
    std::memcpy(data + offset, &value, sizeof value);
}
