// The `Toolshed` module: the phone-tools entry points (which do nothing on Windows) and the
// backslash-escape codec methods that encode any string to printable ASCII and decode it back.
#pragma once

#include "PluginRecords.h"

ModuleRecord* ToolshedModuleRecord();

// Codec methods as the host calls them. Both return a new string owned by the caller, or null:
// for a null argument, when the bytes cannot be had (encoding, silently; decoding, with an
// "UnsupportedFormatException") and for an undefined escape (with the same exception).
TULEstring EncodeBackslashEscapeVCP(TULEstring s);
TULEstring DecodeBackslashEscapeVCP(TULEstring s);
