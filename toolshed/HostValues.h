// Small helpers for the values Toolshed's methods hand to the host.
#pragma once

#include "PluginRecords.h"

#include <cstdint>
#include <string_view>

constexpr uint32_t kEncodingASCII = 0x600;
constexpr uint32_t kEncodingUTF8 = 0x08000100;
constexpr uint32_t kEncodingUnknown = 0xFFFF;

// A new host string owned by the caller; null when the host cannot build strings.
TULEstring BuildHostString(std::string_view bytes, uint32_t encoding);

// Element kinds of "RuntimeArrayCreateSingleDimBoundedArray".
constexpr int32_t kStringArrayElements = 3;
constexpr int32_t kObjectArrayElements = 4;

// A new empty array (upper bound -1) owned by the caller; null when the host cannot make arrays.
TULEobject NewEmptyHostArray(int32_t elementKind);

// Reference counting of stored objects; null is allowed and ignored.
void RetainHostObject(TULEobject object);
void ReleaseHostObject(TULEobject object);
void ReleaseHostString(TULEstring s);
