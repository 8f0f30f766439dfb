/*
 * Passes an encoded text's bytes, length and encoding tag to the host.
 */
#include "EncodedHostString.h"

TULEstring ToHostString(const EncodedString& s)
{
    return HostStringFromBytes(s.Data(), s.Length(), s.Encoding());
}
