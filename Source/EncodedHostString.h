// Host strings made from this library's text: a new host string of given bytes and encoding tag,
// and the host string of an EncodedString with its own tag. Both hand the caller one reference
// (null when the host lacks "TULEBuildStringWithEncoding"; the host's empty string is null too).
#pragma once

#include <cstdint>

#include "PluginRecords.h"
#include "TULEstring.h"

TULEstring HostStringFromBytes(const char* bytes, uint32_t length, uint32_t encoding);
// The empty EncodedString passes an empty text, length 0 and kEncodingASCII.
TULEstring ToHostString(const EncodedString& s);
