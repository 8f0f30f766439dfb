// The rule for names that come from a package and become the name of a file or folder made on disk.
#pragma once

#include "TULEstring.h"

// A name that may be created inside a folder. It is judged as the text a folder item joins to its
// path (its UTF-8 form): that text is not empty, "." or "..", holds no "\\", "/", ":" or control
// character, does not end in a dot or a space, and is not a reserved device name (CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9, and COM and LPT followed by a superscript 1, 2 or 3, with or
// without an extension), letter case ignored. A name with no UTF-8 form is refused.
bool IsWritableEntryName(const EncodedString& name);
