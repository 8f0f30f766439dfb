// The text Windows file calls receive for a stored path. Paths of 260 bytes or more (measured as
// UTF-8) only reach the file system in the long-path form: "\\?\" before a drive path,
// "\\?\UNC\" in place of the two leading backslashes of a share path. Shorter paths, and paths
// already in that form, are passed as they are.
#pragma once

#include "TULEstring.h"

// The path as UTF-8, in the long-path form when it needs it.
EncodedString LongPathForm(const EncodedString& path);
// The UTF-16 text for a Windows call: the long-path form, or the plain path when plain is set
// (for the calls that do not take the long form). Empty when the path does not convert.
EncodedString WidePath(const EncodedString& path, bool plain = false);
