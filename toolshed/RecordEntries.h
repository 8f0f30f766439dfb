// Helpers for writing Toolshed's static registration records: every record is built at
// interface version 12, and callbacks go into the untyped function fields as host entries (HostEntry.h).
#pragma once

#include "HostEntry.h"
#include "PluginRecords.h"

#include <cstdint>
#include <iterator>

constexpr int32_t kToolshedRecordVersion = 12;


template <typename Entry, size_t N>
constexpr int32_t EntryCount(Entry (&)[N]) {
  return static_cast<int32_t>(N);
}

// Method entry flags as the module tables store them.
constexpr uint32_t kProtectedMethod = 0x40;
// Flags of the WindowTaskBar constants.
constexpr uint32_t kPublicConstant = 0x20;

// A property kept directly in the instance data at the given byte offset.
inline PropertyEntry DirectProperty(const char* name, const char* type, int32_t offset) {
  return PropertyEntry{nullptr, name, type, 0, kTarnDirectAccess, kTarnDirectAccess, offset,
                       nullptr, 0, nullptr, 0, nullptr};
}

// A property read through a getter; writable through the setter when one is given.
inline PropertyEntry ComputedProperty(const char* name, const char* type, TarnFunction getter,
                                      TarnFunction setter = nullptr) {
  return PropertyEntry{nullptr, name, type, 0, getter, setter, 0, nullptr, 0, nullptr, 0, nullptr};
}

inline MethodEntry Method(TarnFunction function, const char* declaration, uint32_t flags = 0) {
  return MethodEntry{function, nullptr, declaration, flags, 0, nullptr};
}
