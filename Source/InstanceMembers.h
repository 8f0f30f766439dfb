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
    return EntryAt(record.properties, record.propertyCount, index,
                   TarnPropertyEntryStride(record.version));
}

// Whether two texts are equal when ASCII letters are folded; null reads as "".
bool EqualsIgnoringAsciiCase(const char* a, const char* b);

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
