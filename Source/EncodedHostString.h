// The host string of an EncodedString, with the string's own encoding tag: one reference for the
// caller, null when the host lacks "TULEBuildStringWithEncoding" (the host's empty string is null
// too). New host strings of other bytes come from HostText.h.
#pragma once

#include "HostText.h"
#include "TULEstring.h"

// The empty EncodedString passes an empty text, length 0 and kEncodingASCII.
TULEstring ToHostString(const EncodedString& s);
