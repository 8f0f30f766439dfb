// Record entries: building the member tables of this library's own records, and reading a
// plug-in's records (the entry at an index of a member array, with the stride the record's
// interface version dictates, and the rules of flags words every view shares).
//
// Builders give the newest entry layout with every field this library does not use zeroed; a
// function word is a host entry (HostEntry.h) or kTarnDirectAccess.
//
// A record's counts come from the plug-in and are not trusted: a null array, a count of 0 or
// below, or an index not below the count (compared unsigned, so negative indexes too) gives null,
// and nothing past the last entry is ever touched. The returned pointer addresses the newest
// layout of the entry; the caller reads only the fields its record's version has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostEntry.h"
#include "PluginRecords.h"

// Scope bits of a flags word (method entries, constants, properties).
constexpr uint32_t kScopeGlobal = 0x10;
constexpr uint32_t kScopePublic = 0x20;
constexpr uint32_t kScopeProtected = 0x40;
constexpr uint32_t kScopePrivate = 0x80;

enum class PropertyAccess { ReadWrite, ReadOnly };

// A property kept directly in the instance data at the given byte offset, served by the host.
inline PropertyEntry DirectProperty(const char* name, const char* type, size_t offset,
                                    PropertyAccess access = PropertyAccess::ReadWrite)
{
    return PropertyEntry{nullptr,
                         name,
                         type,
                         0,
                         kTarnDirectAccess,
                         access == PropertyAccess::ReadWrite ? kTarnDirectAccess : nullptr,
                         static_cast<int32_t>(offset)};
}

// A property read through getter(instance, param); writable through setter when one is given.
inline PropertyEntry ComputedProperty(const char* name, const char* type, TarnFunction getter,
                                      TarnFunction setter = nullptr, int32_t param = 0)
{
    return PropertyEntry{nullptr, name, type, 0, getter, setter, param};
}

inline MethodEntry Method(TarnFunction function, const char* declaration, uint32_t flags = 0)
{
    return MethodEntry{function, nullptr, declaration, flags};
}

template <typename Entry>
const Entry* EntryAt(const Entry* array, int32_t count, uint32_t index, uint32_t stride)
{
    if (!array || count <= 0 || index >= static_cast<uint32_t>(count))
        return nullptr;
    return reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(array) +
                                          static_cast<size_t>(index) * stride);
}

// A count as the IDE sees it: what the record says, never below 0.
inline int32_t EntryCount(int32_t count) { return count > 0 ? count : 0; }

// The two readings of a flags word: the scope text (null when no scope bit is set) and the
// compatibility text.
inline const char* ScopeText(uint32_t flags)
{
    if (flags & kScopeGlobal)
        return "Global";
    if (flags & kScopePublic)
        return "Public";
    if (flags & kScopeProtected)
        return "Protected";
    if (flags & kScopePrivate)
        return "Private";
    return nullptr;
}

inline const char* CompatibilityText(uint32_t flags)
{
    if (flags & 0x100)
        return "TargetWeb";
    if (flags & 0x8)
        return "not TargetHasGUI";
    if (flags & 0x4)
        return "true";
    return "TargetHasGUI";
}

// The entry at index when a record's own entries are followed by its shared ones (sharedCount 0
// when the record's version has none): shared indexes run on after the own ones.
template <typename Entry>
const Entry* OwnOrSharedEntryAt(const Entry* own, int32_t ownCount, const Entry* shared, int32_t sharedCount,
                                uint32_t index, uint32_t stride, bool& isShared)
{
    uint32_t owned = static_cast<uint32_t>(EntryCount(ownCount));
    isShared = index >= owned;
    if (!isShared)
        return EntryAt(own, ownCount, index, stride);
    return EntryAt(shared, sharedCount, index - owned, stride);
}
