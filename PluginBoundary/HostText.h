// Host strings made from this library's bytes. Each result carries one reference for the caller;
// it is null when the host lacks "TULEBuildStringWithEncoding" (the host's empty string may be
// null too).
#pragma once

#include <cstdint>

#include "EncodingTags.h"
#include "PluginRecords.h"

// A new host string of length bytes in the given encoding; null bytes give the empty string.
TULEstring HostStringFromBytes(const char* bytes, uint32_t length, uint32_t encoding);
// A new host string of NUL-terminated UTF-8 text; null for a null text.
TULEstring NewUTF8String(const char* text);
