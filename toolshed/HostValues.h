// Host arrays Toolshed's methods hand to the host.
#pragma once

#include "PluginRecords.h"

// Element kinds of "RuntimeArrayCreateSingleDimBoundedArray".
constexpr int32_t kStringArrayElements = 3;
constexpr int32_t kObjectArrayElements = 4;

// A new empty array (upper bound -1) owned by the caller; null when the host cannot make arrays.
TULEobject NewEmptyHostArray(int32_t elementKind);
